#pragma once

#include "interface/text/TextStyle.h"

#include <QAbstractButton>
#include <QColor>

// The colophon's link to the playlist file: the file's name in the pencil colour on one line,
// cut in the middle when it does not fit, a pointing hand under the pointer.
class FileLink : public QAbstractButton {
public:
    FileLink(const QString& name, const QColor& colour, QWidget* parent = nullptr);

    // The name as it is drawn at the link's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownAt(qreal width) const;

    QColor m_colour;
    TextStyle m_style;
};
