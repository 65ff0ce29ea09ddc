#pragma once

#include <QWidget>

class GenerateApiKeyViewModel;

// Inside the dialog after a key was generated: the warning, the full key as
// selectable text and the button that copies it.
class GeneratedKeyView : public QWidget {
    Q_OBJECT
public:
    explicit GeneratedKeyView(GenerateApiKeyViewModel &viewModel, QWidget *parent = nullptr);
};
