#pragma once

#include "forms/DataForm.h"

#include <functional>
#include <memory>

class IScanner;

// The client's documents ("frmDocuments"): the list and the card with the picture of a stored document
// ("Document Image", with its own "Print") or the path of a linked one ("Document Path", with a button that
// links a file); "Scan Document" and "View Document".
class TfrmDocuments : public TfrmData
{
    Q_OBJECT
public:
    using TScannerFactory = std::function<std::unique_ptr<IScanner>()>;

    TfrmDocuments(const TFormContext& context, QWidget* parent = nullptr);
    ~TfrmDocuments() override;

    // Tests scan from SANE's test device with options of their own.
    void SetScannerFactory(TScannerFactory factory) { m_scanner = std::move(factory); }

    bool CanPerform(TOperation operation, const QString& command) const override;
    void Perform(TOperation operation, const QString& command) override;

    void ScanDocument();
    void ViewDocument();
    void PrintImage();
    void LinkDocument();

protected:
    void FormCreate() override;

private:
    TScannerFactory m_scanner;
};
