/*
 * Declares the signature settings page, whose form fields and picture data can be read from
 * outside but are set through the protected overrides.
 */
#pragma once
#include "settings/RecordListPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv {

class ImageChooser;

// The business's signature images ("signatures").
class SignaturesPage : public RecordListPage {
    Q_OBJECT
public:
    // The order must match the table's columns, because the image delegate is placed by
    // ImageColumn.
    enum Column { DefaultColumn, NameColumn, ImageColumn, ActionsColumn };

    explicit SignaturesPage(const ViewContext& context, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    ImageChooser* imageChooser() const { return m_image; }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* tab(const QString& label) const;
    QString imageData() const { return m_imageData; }

protected:
    void clearForm(bool isDefault) override;
    void fillForm(const QJsonObject& record) override;
    QJsonObject formBody() const override;
    QString deleteQuestion(const QJsonObject& record) const override;

private:
    void buildForm();

    // The picture as a data URL, as formBody() sends it; empty while none is chosen.
    QString m_imageData;
    QLineEdit* m_name = nullptr;
    ImageChooser* m_image = nullptr;
    QCheckBox* m_default = nullptr;
    // In the order they are shown; filled once by buildForm().
    QList<QPushButton*> m_tabs;
};

} // namespace qv
