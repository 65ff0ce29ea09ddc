/*
 * Shows the connected user in three labels that shorten themselves to the width they get. The
 * constructor builds the labels and then calls `render()`, as does each `changed` signal of the
 * user provider. `render()` passes the whole texts on, and each label works out its visible part
 * anew on every resize.
 */
#include "profile/views/user_info_card.h"

#include "commons/locator.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "styles/colors.h"
#include "user/user_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

// One line of outside text, cut with an ellipsis when short of room; selectable.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QWidget *parent)
        : QLabel(parent)
    {
        // Markup in a name or address is shown as typed, not interpreted.
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // With the width hint ignored, a long text can't widen the card; otherwise the label would
        // claim room for its whole text and never be cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text)
    {
        m_fullText = text;
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from `m_fullText`, not from the shown text, so a label that grows again regains what it
    // had lost.
    void elide() { setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width())); }

    QString m_fullText;
};

namespace {

// "Label: value", the value cut to one line.
OneLineLabel *infoRow(const QString &label, const char *objectName, QVBoxLayout *into)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *name = new QLabel(label + QStringLiteral(": "));
    name->setStyleSheet("font-size: 16px; font-weight: 300;");
    auto *value = new OneLineLabel(nullptr);
    value->setObjectName(objectName);
    value->setStyleSheet("font-size: 16px; font-weight: 600;");
    row->addWidget(name);
    row->addWidget(value, 1);
    into->addLayout(row);
    return value;
}

} // namespace

UserInfoCard::UserInfoCard(UserProvider &userProvider, QWidget *parent)
    : QFrame(parent)
    , m_userProvider(userProvider)
{
    const L10n &l10n = locator().get<L10n>();
    // The selector below needs this name; it keeps the background off the child labels.
    setObjectName("userInfoCard");
    setStyleSheet(
        QStringLiteral("#userInfoCard { background: %1; border-radius: 15px; }").arg(Colors::css(Colors::panel)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->setSpacing(10);
    m_username = new OneLineLabel(this);
    m_username->setObjectName("usernameLabel");
    m_username->setStyleSheet("font-size: 35px; font-weight: 600; color: white;");
    layout->addWidget(m_username);
    m_email = infoRow(l10n.profileEmailLabel(), "emailLabel", layout);
    m_plan = infoRow(l10n.profilePlanLabel(), "planLabel", layout);

    connect(&userProvider, &UserProvider::changed, this, &UserInfoCard::render);
    render();
}

void UserInfoCard::render()
{
    const auto &user = m_userProvider.connectedUser();
    // Comes before the return, so that the card also hides when the user is gone.
    setVisible(user.has_value());
    if (!user)
        return;
    m_username->setFullText(user->username);
    m_email->setFullText(user->email);
    m_plan->setFullText(user->type);
}
