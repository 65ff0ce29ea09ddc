/*
 * Assembles the page: the user card above the key list, in one body widget that reaches
 * `BaseTabView` through its options. The view model is made first because the key list takes a
 * reference to it, and both work on the same `ProfileProvider`.
 */
#include "profile/views/profile_detail_view.h"

#include "commons/locator.h"
#include "commons/widgets/base_tab_view.h"
#include "l10n/l10n.h"
#include "profile/view_models/profile_detail_view_model.h"
#include "profile/views/api_keys_list.h"
#include "profile/views/user_info_card.h"

#include <QVBoxLayout>

ProfileDetailView::ProfileDetailView(ProfileProvider &profileProvider, UserProvider &userProvider, QWidget *parent)
    : QWidget(parent)
{
    const L10n &l10n = locator().get<L10n>();
    auto *viewModel = new ProfileDetailViewModel(profileProvider, this);
    // Made without a parent; it enters the page through `options.body`.
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(40);
    bodyLayout->addWidget(new UserInfoCard(userProvider, body));
    bodyLayout->addWidget(new ApiKeysList(profileProvider, *viewModel, body));

    BaseTabView::Options options;
    options.title = l10n.profileTitle();
    options.subtitle = l10n.profileSubTitle();
    options.showBackButton = true;
    options.section = Navigation::Section::profile;
    options.body = body;
    options.bodyTopPadding = 30;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));
}
