#include "platform/LengthProbe.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <mutex>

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
    static std::once_flag quiet;
    // A file that is not media is an ordinary answer here, not something to print.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    if (path.empty())
        return std::nullopt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    // The "file:" prefix keeps a name with a colon in it from being taken for a protocol.
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::nullopt;

    std::optional<double> result;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        if (context->duration != AV_NOPTS_VALUE)
            result = positive(static_cast<double>(context->duration) / AV_TIME_BASE);
        if (!result) {
            const int audio = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
            if (audio >= 0) {
                const AVStream* stream = context->streams[audio];
                if (stream->duration != AV_NOPTS_VALUE)
                    result = positive(static_cast<double>(stream->duration) * av_q2d(stream->time_base));
            }
        }
    }
    avformat_close_input(&context);
    return result;
}

void measureLater(const std::string& path, const Measure& measure, QObject* receiver, Done done)
{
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
