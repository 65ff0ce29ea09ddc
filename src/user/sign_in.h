#pragma once

#include "user/token_model.h"

#include <QCoroTask>

class UserProvider;

// Keeps the token a sign-in or registration yielded and loads its user; true
// when the user could be read.
QCoro::Task<bool> completeSignIn(TokenModel token, UserProvider &userProvider);
