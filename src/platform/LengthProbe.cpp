#include "platform/LengthProbe.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "platform/AvFormatLibrary.h"

#include <cmath>

namespace {

std::optional<double> positive(double seconds)
{
    if (std::isfinite(seconds) && seconds > 0)
        return seconds;
    return std::nullopt;
}

}

namespace LengthProbe {

std::optional<double> seconds(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    const AvFormatLibrary* av = AvFormatLibrary::get();
    if (!av)
        return std::nullopt;
    AVDictionary* options = nullptr;
    av->dictSet(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    // The "file:" prefix keeps a name with a colon in it from being taken for a protocol.
    const std::string url = "file:" + path;
    const int opened = av->openInput(&context, url.c_str(), nullptr, &options);
    av->dictFree(&options);
    if (opened < 0)
        return std::nullopt;

    std::optional<double> result;
    if (av->findStreamInfo(context, nullptr) >= 0) {
        if (context->duration != AV_NOPTS_VALUE)
            result = positive(static_cast<double>(context->duration) / AV_TIME_BASE);
        if (!result) {
            const int audio = av->findBestStream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            if (audio >= 0) {
                const AVStream* stream = context->streams[audio];
                if (stream->duration != AV_NOPTS_VALUE)
                    result = positive(static_cast<double>(stream->duration) * av_q2d(stream->time_base));
            }
        }
    }
    av->closeInput(&context);
    return result;
}

void measureLater(const std::string& path, const Measure& measure, QObject* receiver, Done done)
{
    // libavformat is opened here, on the receiver's thread, never by a worker: a worker inside
    // the loader when the process exits races the libraries' own teardown (libgomp, pulled in
    // by the codecs, aborts on it).
    AvFormatLibrary::get();
    // Made here, on the receiver's thread; the worker only carries it back.
    QPointer<QObject> guard(receiver);
    QThreadPool::globalInstance()->start([path, measure, guard, done = std::move(done)]() mutable {
        std::optional<double> result = measure ? measure(path) : std::nullopt;
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [guard, done = std::move(done), result]() {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

}
