#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM into an ordinary event on the main thread.
//
// Only async-signal-safe work may happen inside a signal handler, so the handler writes one byte
// to a pipe and a notifier on the main thread's event loop reads it and emits `received`. The
// signal is caught, not ignored: an ignored signal is dropped by the kernel and never seen.
// One instance per process; it installs the handler when built and is meant to live until exit.
class QuitSignal : public QObject {
    Q_OBJECT

public:
    explicit QuitSignal(QObject* parent = nullptr);
    ~QuitSignal() override;

    QuitSignal(const QuitSignal&) = delete;
    QuitSignal& operator=(const QuitSignal&) = delete;

    // False when the pipe or the handler could not be set up; SIGTERM then keeps its default.
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void received();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
