#pragma once

#include <QWidget>

class BuildsListViewModel;

// The welcome page of a user without builds: three ways to begin and a way to the tutorials.
class BuildsListEmpty : public QWidget {
    Q_OBJECT
public:
    explicit BuildsListEmpty(BuildsListViewModel &viewModel, QWidget *parent = nullptr);
};
