// The widgets of the sign-in screen: two cards, the tabs and the four forms.
#include "session/AuthPanel.h"

#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/Glyph.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

namespace {

// Vertical gap in pixels between the rows of a form, applied by formLayout. A caption and its
// field sit closer, 6 pixels apart, so each pair reads as one unit.
constexpr int kFieldGap = 14;

// A wrapping label that asks for the height of all its lines at its current width (nested layouts
// inside a scroll area do not pass height-for-width on by themselves).
class WrapLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Turns the height the text needs at the new width into the minimum height, which outer
    // layouts do respect. It works in both directions: a label that needs 54 pixels when narrow
    // and 18 when wide drops back to 18 once it is widened.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const int needed = heightForWidth(width());
        // QWidget answers -1 where no height depends on the width, so only positive results count.
        // Skipping an unchanged value matters because setMinimumHeight asks for a new layout pass,
        // which can resize the label again.
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

// Base for the text labels here. It wraps by default; oneLine and formLayout turn that off again.
// The role is stored as a dynamic property, which style sheet selectors can match, and the object
// name is set only when one is given.
QLabel* label(const QString& text, const char* role, QWidget* parent, const char* name = nullptr)
{
    auto* l = new WrapLabel(text, parent);
    l->setProperty("role", role);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A label that keeps to one line: short texts, which the cards always have room for (and whose
// size the layout then asks for once, not at every width).
QLabel* oneLine(QLabel* l)
{
    // Handing back the same label lets the call be nested inside addWidget.
    l->setWordWrap(false);
    return l;
}

// A secondary message line, shown only while it has text.
QLabel* messageLine(const char* role, const char* name, QWidget* parent)
{
    // Starts empty and hidden, and a hidden widget takes no room in its layout. Code that sets the
    // text must therefore also show the line, and hide it again when the text goes.
    QLabel* l = label(QString(), role, parent, name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->hide();
    return l;
}

// A form's own message line: one line high while empty.
MessageLine* formMessageLine(const char* name, QWidget* parent)
{
    // Unlike messageLine, this one is not hidden, so it keeps its place in the form and the
    // buttons below do not jump when a message appears.
    auto* l = new MessageLine(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// With hidden set, the typed characters are masked on screen; text() still returns them as typed.
// An empty placeholder is fine and simply shows no hint.
QLineEdit* lineEdit(const char* name, const QString& placeholder, bool hidden, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(placeholder);
    if (hidden)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The variant is stored as a property and also selects the adjustments below. It is compared as an
// exact string, so a misspelt variant raises no error and just gets neither of them; "tab" and
// "secondary" get neither on purpose of their value.
QPushButton* button(const QString& text, const char* variant, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("variant", variant);
    b->setCursor(Qt::PointingHandCursor);
    if (qstrcmp(variant, "primary") == 0)
        b->setMinimumHeight(42);
    // Links can be reached with the Tab key, but a mouse click does not take the focus away from
    // the field being typed in.
    if (qstrcmp(variant, "link") == 0)
        b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A label above its field.
void addField(QVBoxLayout* layout, const QString& caption, QWidget* field, QWidget* parent)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(6);
    QLabel* l = fieldLabel(caption, FieldMark::None, parent);
    // The buddy ties the caption to its field: a mnemonic in the caption would move the focus
    // there, and accessibility tools can name the field by it.
    l->setBuddy(field);
    box->addWidget(l);
    box->addWidget(field);
    layout->addLayout(box);
}

// Installs the column on the form and puts the heading in first, so callers append their rows
// below it in reading order. Margins are zero because the surrounding card brings its own.
// headingOut is for a form whose heading must be reachable after building.
QVBoxLayout* formLayout(QWidget* form, const QString& heading, QLabel** headingOut = nullptr)
{
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFieldGap);
    QLabel* h = label(heading, "heading", form, "formHeading");
    h->setWordWrap(false);
    layout->addWidget(h);
    if (headingOut)
        *headingOut = h;
    return layout;
}

} // namespace

// Nests scroll area, canvas, column, centring row and the two cards. The member pointers to tabs,
// forms and fields are null until the builders called from here have run, so nothing may touch
// them earlier.
void AuthPanel::buildUi()
{
    setObjectName(QStringLiteral("authPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    // Lets the canvas follow the width of the viewport. Without this it would stay at its own
    // size, and the cards would neither widen nor narrow with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* canvas = new QWidget(scroll);
    canvas->setObjectName(QStringLiteral("canvas"));
    scroll->setWidget(canvas);

    // The two cards in a row as wide as the window allows (up to a comfortable reading width),
    // centred both ways.
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(24, 20, 24, 20);
    auto* centre = new QHBoxLayout;
    auto* row = new QWidget(canvas);
    // Together with the stretch factors on the centring layout, this cap decides where the row
    // stops growing and the side margins start.
    row->setMaximumWidth(1120);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(24);
    // Stretch 11 to 10 makes the brand card slightly wider. At the full 1120 pixels, 1096 remain
    // after the 24 pixel gap, which gives about 574 and 522 as long as the minimum sizes allow it.
    rowLayout->addWidget(buildBrandCard(), 11);
    rowLayout->addWidget(buildFormCard(), 10);
    centre->addStretch(1);
    // The large factor gives the row nearly all the width until it reaches its maximum; the side
    // stretches then share the rest. With 1400 pixels available the row takes 1120 and 140 stay
    // free on each side. Equal small factors alone would leave wide empty sides even in a narrow
    // window.
    centre->addWidget(row, 1000);
    centre->addStretch(1);
    // The equal stretches above and below centre the row vertically. They shrink to nothing when
    // the cards are taller than the viewport, and the area scrolls instead.
    column->addStretch(1);
    column->addLayout(centre);
    column->addStretch(1);
}

QWidget* AuthPanel::buildBrandCard()
{
    // The panel is only the first parent: adding the card to the row layout reparents it to the
    // row, which then owns it. The form card and the four forms change parents in the same way.
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("authBrand"));
    card->setProperty("card", true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(40, 36, 40, 36);
    layout->setSpacing(12);

    auto* logo = new QLabel(card);
    logo->setObjectName(QStringLiteral("brandLogo"));
    // A pixmap carries no text, so the accessible name is what a screen reader can announce.
    logo->setAccessibleName(QStringLiteral("Quorvix"));
    logo->setToolTip(QStringLiteral("Quorvix"));
    // The size is in logical pixels, and the device pixel ratio goes along so the picture can be
    // made for the screen's real resolution. The fixed size below keeps the layout the same
    // whatever pixmap arrives.
    logo->setPixmap(brandLogo(112, devicePixelRatioF()));
    logo->setFixedSize(112, 112);
    layout->addWidget(logo);
    layout->addSpacing(4);

    layout->addWidget(oneLine(label(QStringLiteral("Secure Access"), "eyebrow", card, "brandEyebrow")));
    layout->addWidget(oneLine(label(QStringLiteral("Quorvix"), "display", card, "brandTitle")));
    layout->addWidget(label(QStringLiteral("Create your account with email or phone, then manage invoices in your own "
                                           "private workspace."),
                            "lead", card, "brandText"));
    layout->addSpacing(8);

    // The tick is drawn from the glyph: the interface font has no such sign, and looking for one that
    // has would search the system's fonts before the first paint.
    const QPixmap tickMark = glyphIcon(QStringLiteral("check-mark"), QColor(0x4F, 0x46, 0xE5), 14)
                                 .pixmap(QSize(14, 14), devicePixelRatioF());
    // The tick was rendered once above; the labels share its pixmap data rather than drawing it
    // again for each point.
    for (const QString& point : {QStringLiteral("Email or phone login"), QStringLiteral("Password-secured PostgreSQL users"),
                                 QStringLiteral("Private invoices per account"),
                                 QStringLiteral("Super admin dashboard for user control")}) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        auto* tick = new QLabel(card);
        tick->setPixmap(tickMark);
        tick->setObjectName(QStringLiteral("pointTick"));
        tick->setAlignment(Qt::AlignCenter);
        // A 14 pixel glyph centred in a 24 pixel box leaves 5 pixels on each side and gives the
        // texts a common left edge.
        tick->setFixedSize(24, 24);
        line->addWidget(tick, 0, Qt::AlignTop);
        QLabel* text = oneLine(label(point, "point", card));
        line->addWidget(text, 1);
        layout->addLayout(line);
    }
    // Takes up spare height, so the content stays at the top when the form card beside it is the
    // taller one.
    layout->addStretch(1);
    return card;
}

// Creates the tabs before the forms, an order that buildForgotForm depends on because it connects
// a link to the login tab.
QWidget* AuthPanel::buildFormCard()
{
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("authFormCard"));
    card->setProperty("card", true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(26, 24, 26, 28);
    layout->setSpacing(20);

    auto* tabs = new QFrame(card);
    tabs->setProperty("role", "tabBar");
    auto* tabLayout = new QHBoxLayout(tabs);
    tabLayout->setContentsMargins(4, 4, 4, 4);
    tabLayout->setSpacing(4);
    m_tabLogin = button(QStringLiteral("Login"), "tab", "tabLogin", tabs);
    m_tabRegister = button(QStringLiteral("Register"), "tab", "tabRegister", tabs);
    m_tabAdmin = button(QStringLiteral("Admin"), "tab", "tabAdmin", tabs);
    // Equal stretch gives the three tabs the same share of the bar whatever the length of their
    // captions.
    for (QPushButton* tab : {m_tabLogin, m_tabRegister, m_tabAdmin})
        tabLayout->addWidget(tab, 1);
    layout->addWidget(tabs);

    // The four forms are built up front and stacked in one column, and none is hidden here. The
    // mode has to be applied before the panel is seen, or they would all show below each other.
    // Since they are not rebuilt on a switch, their widgets and pointers stay valid.
    m_signInForm = buildSignInForm();
    m_registerForm = buildRegisterForm();
    m_forgotForm = buildForgotForm();
    m_resetForm = buildResetForm();
    for (QWidget* form : {m_signInForm, m_registerForm, m_forgotForm, m_resetForm})
        layout->addWidget(form);
    layout->addStretch(1);
    return card;
}

QWidget* AuthPanel::buildSignInForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("signInForm"));
    // The heading pointer is kept for this form alone, so its text can be changed after building.
    QVBoxLayout* layout = formLayout(form, QStringLiteral("Welcome back"), &m_signInHeading);
    m_identifier = lineEdit("identifier", QString(), false, form);
    addField(layout, QStringLiteral("Email or phone"), m_identifier, form);
    m_password = lineEdit("password", QStringLiteral("Your password"), true, form);
    addField(layout, QStringLiteral("Password"), m_password, form);

    m_signInError = formMessageLine("authError", form);
    m_infoLine = messageLine("info", "infoLine", form);
    layout->addWidget(m_signInError);
    layout->addWidget(m_infoLine);
    m_resend = button(QStringLiteral("Resend verification email"), "secondary", "resendButton", form);
    // Hidden at first, so the form closes up around it until there is a reason to offer it.
    m_resend->hide();
    // The alignment keeps the button at its natural width; without it the column would stretch it
    // across the form.
    layout->addWidget(m_resend, 0, Qt::AlignLeft);

    m_signIn = button(QStringLiteral("Sign in"), "primary", "signInButton", form);
    layout->addWidget(m_signIn);
    m_forgotLink = button(QStringLiteral("Forgot password?"), "link", "forgotLink", form);
    layout->addWidget(m_forgotLink, 0, Qt::AlignLeft);
    return form;
}

QWidget* AuthPanel::buildRegisterForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("registerForm"));
    QVBoxLayout* layout = formLayout(form, QStringLiteral("Create account"));
    m_fullName = lineEdit("regFullName", QStringLiteral("Your full name"), false, form);
    addField(layout, QStringLiteral("Full name"), m_fullName, form);

    // Email and phone stand side by side, so their caption and field pairs are assembled by hand
    // with the same 6 pixel spacing that addField uses, and the two captions line up.
    auto* contact = new QHBoxLayout;
    contact->setSpacing(12);
    auto* emailBox = new QVBoxLayout;
    emailBox->setSpacing(6);
    m_email = lineEdit("regEmail", QStringLiteral("Optional if using phone"), false, form);
    // An input method hint mainly picks a suitable on-screen keyboard. It does not validate text
    // from a hardware keyboard, so the value still needs checking when the form is sent. The same
    // holds for the phone field.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLabel* emailLabel = fieldLabel(QStringLiteral("Email"), FieldMark::None, form);
    emailLabel->setBuddy(m_email);
    emailBox->addWidget(emailLabel);
    emailBox->addWidget(m_email);
    auto* phoneBox = new QVBoxLayout;
    phoneBox->setSpacing(6);
    m_phone = lineEdit("regPhone", QStringLiteral("Optional if using email"), false, form);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLabel* phoneLabel = fieldLabel(QStringLiteral("Phone"), FieldMark::None, form);
    phoneLabel->setBuddy(m_phone);
    phoneBox->addWidget(phoneLabel);
    phoneBox->addWidget(m_phone);
    contact->addLayout(emailBox, 1);
    contact->addLayout(phoneBox, 1);
    layout->addLayout(contact);
    // Added to the form's column rather than to the email box, so the notice gets the full width
    // and does not push the two fields out of line.
    m_emailNotice = messageLine("error", "emailNotice", form);
    layout->addWidget(m_emailNotice);

    m_regPassword = lineEdit("regPassword", QStringLiteral("Min 10 chars, upper, lower, number & symbol"), true, form);
    addField(layout, QStringLiteral("Password"), m_regPassword, form);

    // The caption and the combo box share a container, so that one hide or show call affects both
    // and leaves no gap.
    m_salesBox = new QWidget(form);
    auto* salesLayout = new QVBoxLayout(m_salesBox);
    salesLayout->setContentsMargins(0, 0, 0, 0);
    salesLayout->setSpacing(6);
    QLabel* salesLabel = label(QStringLiteral("Sales team member <span style=\"font-size:12px; font-weight:500; "
                                              "color:#6B7280;\">(optional)</span>"),
                               "fieldLabel", m_salesBox, "salesMemberLabel");
    // The caption contains a span that sets "(optional)" smaller and lighter, so the format is
    // fixed as rich text rather than left to detection.
    salesLabel->setTextFormat(Qt::RichText);
    m_salesMember = new QComboBox(m_salesBox);
    m_salesMember->setObjectName(QStringLiteral("salesMember"));
    salesLabel->setBuddy(m_salesMember);
    salesLayout->addWidget(salesLabel);
    salesLayout->addWidget(m_salesMember);
    m_salesBox->hide();
    layout->addWidget(m_salesBox);

    // A child of the form, not of the sales box, so the message can be visible while the box is
    // hidden.
    m_salesError = messageLine("error", "salesTeamError", form);
    m_registerError = formMessageLine("registerError", form);
    layout->addWidget(m_salesError);
    layout->addWidget(m_registerError);
    m_register = button(QStringLiteral("Create account"), "primary", "registerButton", form);
    layout->addWidget(m_register);
    return form;
}

QWidget* AuthPanel::buildForgotForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("forgotForm"));
    QVBoxLayout* layout = formLayout(form, QStringLiteral("Forgot password"));
    layout->addWidget(label(QStringLiteral("Enter your registered email or phone. We will send a reset link when "
                                           "email/SMS is configured."),
                            "muted", form));
    m_forgotIdentifier = lineEdit("forgotIdentifier", QString(), false, form);
    addField(layout, QStringLiteral("Email or phone"), m_forgotIdentifier, form);

    m_forgotError = formMessageLine("forgotError", form);
    m_forgotSuccess = messageLine("success", "forgotSuccess", form);
    layout->addWidget(m_forgotError);
    layout->addWidget(m_forgotSuccess);

    m_providerBox = new QFrame(form);
    m_providerBox->setObjectName(QStringLiteral("providerStatus"));
    m_providerBox->setProperty("role", "notice");
    auto* box = new QVBoxLayout(m_providerBox);
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(4);
    box->addWidget(label(QStringLiteral("Provider status"), "subheading", m_providerBox));
    m_providerEmail = label(QString(), "muted", m_providerBox, "providerEmail");
    m_providerSms = label(QString(), "muted", m_providerBox, "providerSms");
    box->addWidget(m_providerEmail);
    box->addWidget(m_providerSms);
    // The two provider lines have no text yet, so the box stays hidden until they are filled.
    m_providerBox->hide();
    layout->addWidget(m_providerBox);

    m_forgot = button(QStringLiteral("Send reset link"), "primary", "forgotButton", form);
    layout->addWidget(m_forgot);
    auto* links = new QHBoxLayout;
    QPushButton* haveToken = button(QStringLiteral("I have a reset token"), "link", "haveTokenLink", form);
    QPushButton* back = button(QStringLiteral("Back to login"), "link", "backToLoginLink", form);
    links->addWidget(haveToken);
    links->addStretch(1);
    links->addWidget(back);
    layout->addLayout(links);
    // The lines are cleared before the switch, so the mode changes only after that step is done.
    // Passing the panel as context ends the connection when the panel is destroyed.
    connect(haveToken, &QPushButton::clicked, this, [this] {
        clearAccountLines();
        setMode(QStringLiteral("reset"));
    });
    // Clicking the tab in code sends this link down the same path as a user's click on it. The tab
    // must already exist when the connection is made, and while it is disabled the link does
    // nothing, because click() ignores disabled buttons.
    connect(back, &QPushButton::clicked, m_tabLogin, &QPushButton::click);
    return form;
}

QWidget* AuthPanel::buildResetForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("resetForm"));
    QVBoxLayout* layout = formLayout(form, QStringLiteral("Reset password"));
    m_resetToken = lineEdit("resetToken", QStringLiteral("Paste reset token"), false, form);
    addField(layout, QStringLiteral("Reset token"), m_resetToken, form);
    // The placeholder only states the password rule; nothing in this builder enforces it.
    m_newPassword = lineEdit("newPassword", QStringLiteral("Min 10 chars, upper, lower, number & symbol"), true, form);
    addField(layout, QStringLiteral("New password"), m_newPassword, form);
    m_confirmPassword = lineEdit("confirmPassword", QStringLiteral("Repeat new password"), true, form);
    addField(layout, QStringLiteral("Confirm password"), m_confirmPassword, form);

    m_resetError = formMessageLine("resetError", form);
    m_resetSuccess = messageLine("success", "resetSuccess", form);
    layout->addWidget(m_resetError);
    layout->addWidget(m_resetSuccess);
    m_reset = button(QStringLiteral("Reset password"), "primary", "resetButton", form);
    layout->addWidget(m_reset);
    QPushButton* another = button(QStringLiteral("Request another token"), "link", "anotherTokenLink", form);
    layout->addWidget(another, 0, Qt::AlignLeft);
    connect(another, &QPushButton::clicked, this, &AuthPanel::openForgot);
    return form;
}

} // namespace qv
