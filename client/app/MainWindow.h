#pragma once
#include <QMainWindow>
#include <QRect>
#include <QSize>

namespace qv {

// The one program window. The root view is placed in it as the central widget.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    static QString windowTitleText();
    void setRootView(QWidget* view);

    static constexpr QSize kPreferredSize{1280, 800};
    static constexpr QSize kMinimumSize{1024, 640};
    // How the window opens on a screen whose free area (without panels) is `available`: at the
    // preferred size, centred, when that fits with room for the title bar; else maximised, its
    // minimum no larger than the free area.
    struct Placement {
        QRect geometry;
        QSize minimum;
        bool maximized = false;
    };
    static Placement placementFor(const QRect& available);
    // Shows the window within the free area of its screen.
    void showWithinScreen();

Q_SIGNALS:
    void firstPainted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_painted = false;
};

} // namespace qv
