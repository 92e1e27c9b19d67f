#pragma once

#include <QString>

// How the bar writes a speed: the number as printf's "%g" writes it in the C locale (six
// significant digits, no trailing zeros), then "×": 0.5×, 1×, 1.25×.
namespace SpeedText {

QString of(float speed);

}
