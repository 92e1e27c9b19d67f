#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Collects what the program logs in its own categories ("dorvale.*") while it lives, in place of
// Qt's output, so a test can see that a failure was said, and said once.
class LogCapture {
public:
    struct Message {
        QtMsgType type;
        std::string category;
        std::string text;
    };

    LogCapture()
    {
        std::lock_guard lock(mutex());
        messages().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages of `category` so far.
    std::vector<Message> of(const std::string& category) const
    {
        std::lock_guard lock(mutex());
        std::vector<Message> found;
        for (const Message& message : messages())
            if (message.category == category)
                found.push_back(message);
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const std::string category = context.category ? context.category : "";
        if (category.rfind("dorvale.", 0) != 0)
            return;
        std::lock_guard lock(mutex());
        messages().push_back({type, category, text.toStdString()});
    }
    static std::mutex& mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static std::vector<Message>& messages()
    {
        static std::vector<Message> shared;
        return shared;
    }

    QtMessageHandler m_previous = nullptr;
};
