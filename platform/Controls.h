#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace brevasto {

// A text label that reports a click of the left mouse button released over it. Screen
// readers meet it as a link, which its accessible description says where it leads.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    // What a click does, for those who cannot click: assistive technology's press.
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A picture control: draws its picture at natural size from its top-left corner,
// uncropped and unscaled, and reports clicks anywhere on its rectangle. The picture is
// named by a file or resource path and made by the registered picture kind for its
// extension; without such a kind the control stays empty. On a screen that scales, a
// rendering at twice the size beside it (name@2x.ext) is drawn instead, at the same
// natural size, so the picture stays sharp.
class Image : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString picture READ picture WRITE setPicture)

public:
    explicit Image(QWidget *parent = nullptr);

    void click() { emit clicked(); }

    QString picture() const { return m_source; }
    void setPicture(const QString &source);
    const QImage &image() const { return m_image; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_source;
    QImage m_image;
    QImage m_sharp; // the @2x rendering, read the first time a scaling screen needs it
    bool m_sharpTried = false;
};

// A radio button as the classic platform has it: its whole rectangle takes the click,
// not only the circle and the caption. Screen readers learn the captioned frame it is
// drawn in as its group.
class RadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit RadioButton(QWidget *parent = nullptr);

    // The sibling group frame with a caption whose rectangle holds this button, if any.
    QWidget *groupFrame() const;

protected:
    bool hitButton(const QPoint &pos) const override;
};

// A panel with a double edge, each line one pixel wide: a raised bevel outside
// (light above and left, shadow below and right) and a lowered one inside it.
class Panel : public QFrame
{
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevasto
