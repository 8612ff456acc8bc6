// Export of the shown table as an XML file, written on the export thread.
#include "CLogWidget.h"

#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "InformationBox.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The texts as shown. Column 0 shows the row's number, which the table paints in only when it
// is drawn: the number is taken from the row itself.
LogTableCopy CopyTable(const QTableWidget& table)
{
    LogTableCopy copy;
    for (int column = 0; column < table.columnCount(); ++column) {
        const QTableWidgetItem* header = table.horizontalHeaderItem(column);
        copy.headers << (header ? header->text() : QString());
    }
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells{QString::number(row + 1)};
        for (int column = 1; column < table.columnCount(); ++column) {
            const QTableWidgetItem* cell = table.item(row, column);
            cells << (cell ? cell->text() : QString());
        }
        copy.rows << cells;
    }
    return copy;
}

} // namespace

void CLogWidget::slot_btnBackup()
{
    if (tableWidget->rowCount() == 0) {
        ShowInformation(TranslateKey(QStringLiteral("Log.No date!")));
        return;
    }
    SelectExportFile();
}

QString CLogWidget::ChooseExportFile(const QString& caption, const QString& folder, const QString& filter)
{
    QFileDialog dialog(this, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without its suffix still gives an XML file the filter shows.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void CLogWidget::SelectExportFile()
{
    // The worker of the last export may still be ending after its result was shown.
    m_exportThread.wait();
    m_strFile = ChooseExportFile(TranslateKey(QStringLiteral("Log.Save")),
                                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                 QStringLiteral("XML files(*.xml)"));
    m_exportCopy = m_strFile.isEmpty() ? LogTableCopy() : CopyTable(*tableWidget);
    m_exportThread.start(QThread::InheritPriority);
    btnBackup->setEnabled(false);
}

void CLogWidget::ExportThreadProc(void* page)
{
    static_cast<CLogWidget*>(page)->ExportXml();
}

void CLogWidget::ExportXml()
{
    if (m_strFile.isEmpty()) {
        emit sig_results(EXPORT_NO_FILE);
        return;
    }
    emit sig_results(WriteLogXml(m_strFile, m_exportCopy) ? EXPORT_WRITTEN : EXPORT_FAILED);
}

void CLogWidget::slot_results(int n)
{
    btnBackup->setEnabled(true);
    if (n == EXPORT_NO_FILE) {
        ShowInformation(TranslateKey(QStringLiteral("Log.file name is empty!")));
    } else if (n == EXPORT_FAILED) {
        ShowInformation(TranslateKey(QStringLiteral("Log.The file could not be exported!")));
    } else if (n == EXPORT_WRITTEN) {
        CInformation question(nullptr);
        question.SetText(TranslateKey(QStringLiteral("Log.The file has been exported. Is it open now?")));
        question.ShowCancel();
        if (question.exec() == 1)
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_strFile));
    }
}
