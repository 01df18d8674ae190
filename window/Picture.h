#pragma once
// A picture stretched to fill its box, its transparent parts showing the
// window behind it, that reports a click of the left mouse button.

#include <QImage>
#include <QWidget>

namespace pellugo {

class Picture final : public QWidget {
    Q_OBJECT
public:
    explicit Picture(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    [[nodiscard]] const QImage &image() const { return m_image; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    bool m_pressed = false;
};

} // namespace pellugo
