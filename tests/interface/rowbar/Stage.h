#pragma once

// A session with a player on a fake engine and a playlist written into a fresh home folder, for
// the track row and player bar tests.
#include "interface/Pointer.h"
#include "playback/Player.h"
#include "playback/Session.h"
#include "support/FakeAudioEngine.h"
#include "support/PlayerTestSupport.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class Stage {
public:
    Stage()
    {
        home = TestHome::fresh();
        folder = home + "/music";
        std::filesystem::create_directories(folder);
        auto owned = std::make_unique<FakeAudioEngine>();
        engine = owned.get();
        session = std::make_unique<Session>(std::make_unique<Player>(
            Keeping::nothing, std::move(owned), [](const std::string&) { return std::optional<double>(); }));
    }

    Player& player() const { return session->player(); }

    // Writes `yaml` as the playlist and opens it. Files named in `finished` are written as finished
    // recordings first; the others stay absent.
    void open(const std::string& yaml, const std::vector<std::string>& finished)
    {
        for (const std::string& name : finished)
            PlayerTestSupport::writeFile(folder + "/" + name);
        const std::string path = folder + "/list.yaml";
        std::ofstream(path) << yaml;
        session->open(path);
    }

    const Track& track(std::size_t index) const
    {
        static std::vector<Track> tracks;
        tracks = session->playlist()->tracks();
        return tracks.at(index);
    }

    std::string home;
    std::string folder;
    FakeAudioEngine* engine = nullptr;
    std::unique_ptr<Session> session;
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

namespace Screen {

// What a shown top-level widget's window holds now, after the paints it got, parts repainted
// alone included.
inline QImage shown(QWidget* window)
{
    QApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The same widget painted whole, afresh.
inline QImage fresh(QWidget* window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}
