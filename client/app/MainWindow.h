#pragma once
#include <QMainWindow>

namespace qv {

// The one program window. The root view is placed in it as the central widget.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    static QString windowTitleText();
    void setRootView(QWidget* view);

Q_SIGNALS:
    void firstPainted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_painted = false;
};

} // namespace qv
