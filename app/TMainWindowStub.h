#pragma once

#include <QMainWindow>

class TConnection;

// The program's window until the main window proper lands: it says which database is open.
class TMainWindowStub : public QMainWindow
{
    Q_OBJECT
public:
    TMainWindowStub(TConnection& db, QWidget* parent = nullptr);
};
