#pragma once

#include "app/app_router.h"

class QWidget;
class SharedHolders;

// The screen of a route, built with the shared holders it needs.
QWidget *createPage(const AppRouter::Entry &entry, SharedHolders &holders);
