#pragma once

// A playlist page on a real session and player (fake engine), for the page tests.
#include "interface/page/PlaylistScreen.h"
#include "interface/row/TrackRow.h"
#include "interface/rowbar/Stage.h"

#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

// A page of 420 × 840 on a freshly opened playlist.
class Page {
public:
    Page(const std::string& yaml, const std::vector<std::string>& finished)
    {
        stage.open(yaml, finished);
        screen = std::make_unique<PlaylistScreen>(*stage.session->playlist(), *stage.session);
        screen->resize(420, 840);
        screen->show();
        QApplication::processEvents();
    }

    QScrollBar* scrollBar() const { return screen->scrollArea()->verticalScrollBar(); }
    int rowCentre(const std::string& id) const
    {
        TrackRow* row = screen->row(id);
        QWidget* content = screen->scrollArea()->widget();
        return row->mapTo(content, QPoint(0, row->height() / 2)).y() - scrollBar()->value();
    }
    int viewportCentre() const { return screen->scrollArea()->viewport()->height() / 2; }

    Stage stage;
    std::unique_ptr<PlaylistScreen> screen;
};

// A page of one titled section of single tracks, one per file.
inline std::string longList(const std::vector<std::string>& files)
{
    std::string yaml = "title: A long page\nsections:\n  - title: All of it\n    tracks:\n";
    for (const std::string& file : files)
        yaml += "      - file: " + file + "\n";
    return yaml;
}

inline std::vector<std::string> numberedFiles(int count)
{
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i)
        files.push_back("t" + std::to_string(i) + ".wav");
    return files;
}

