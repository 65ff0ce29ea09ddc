#pragma once

#include "builds/build_connect_model.h"

class QWidget;

// The credentials dialog's content: how to reach the machine by hand, the values
// in bold and selectable.
QWidget *credentialsView(const BuildConnectModel &model);
