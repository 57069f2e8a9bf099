#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QFrame;
class QPushButton;
class QScrollArea;

namespace qv {

// The frame of the business settings pages: a side bar with "Back to Home" and the three groups
// (or, at 1200 logical pixels wide or narrower, the compact "Profile navigation" bar), and the
// content area. Links raise navigate(key); both back buttons raise navigate("sales"). Drawers of
// the pages go over the whole frame (overlayHost()).
class ProfileSettingsShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactMaxWidth = 1200;

    explicit ProfileSettingsShell(QWidget* parent = nullptr);

    void setActiveSection(const QString& key);
    const QString& activeSection() const { return m_active; }

    // The page's content; the frame takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QWidget* overlayHost() { return this; }

    bool isCompact() const { return m_compact; }
    QWidget* sidebar() const;
    QWidget* compactBar() const;
    QPushButton* backButton() const { return m_back; }
    QPushButton* compactBackButton() const { return m_compactBack; }
    // Every link, side bar first, then the compact bar; each carries its key in the "key" property.
    const QList<QPushButton*>& links() const { return m_links; }

Q_SIGNALS:
    void navigate(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* buildSidebar();
    QPushButton* addLink(QWidget* parent, const QString& key, const QString& label);
    void applyLayoutMode();

    QString m_active;
    bool m_compact = false;
    QFrame* m_sidebar = nullptr;
    QFrame* m_compactBar = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_compactBack = nullptr;
    QList<QPushButton*> m_links;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace qv
