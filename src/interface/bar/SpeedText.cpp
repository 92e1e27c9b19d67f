#include "interface/bar/SpeedText.h"

#include <charconv>

namespace SpeedText {

QString of(float speed)
{
    // std::to_chars in general form with precision 6 is "%g" in the C locale, whatever the
    // process's locale says.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(speed), std::chars_format::general, 6);
    return QString::fromLatin1(buffer, int(result.ptr - buffer)) + QChar(0x00D7);
}

}
