#pragma once

#include <QString>
#include <QWidget>

// The speed button's caption: the speed in Charter-Roman 13.5, centred in at least 30 points,
// padded 10 across and 5 down.
class SpeedCaption : public QWidget {
public:
    explicit SpeedCaption(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
