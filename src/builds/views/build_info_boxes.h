#pragma once

class BuildDetailViewModel;
class QWidget;

// "General Information" with the connection details when present.
QWidget *generalInfoBox(BuildDetailViewModel &viewModel);
// "Configuration": the build's settings that are present.
QWidget *configurationBox(BuildDetailViewModel &viewModel);
