#pragma once

#include "core/dm/TMainWindowLink.h"

#include <QMainWindow>

class QLabel;
class TProgramStart;

// The program's window until the main window proper lands. It says plainly what it is, and which
// database, login and practice are open.
class TMainWindowStub : public QMainWindow, public TMainWindowLink
{
    Q_OBJECT
public:
    explicit TMainWindowStub(TProgramStart& start, QWidget* parent = nullptr);
    ~TMainWindowStub() override;

    void ClientDeleted(const QString& listName) override {}
    void CurrentClientChanged() override {}
    void CompaniesChanged() override {}
    void LocationsChanged() override {}
    QString SelectedCompany() const override { return {}; }
    void EnableViewDocument(bool enabled) override {}

private:
    TProgramStart& m_start;
};
