#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace brevasto {

// True for a file the batch window opens: a name ending in .csv, or a file whose first
// row reads as CSV of at least two columns.
bool IsBatchFile(const QString &path);

// The files a program was given: its arguments that are no option (Qt has taken its own
// out already), and every one after "--".
QStringList FileArguments(const QStringList &arguments);

// Lets CSV files dropped on a window, anywhere in it, open batch windows: everything else
// dropped goes where it went before.
void AcceptBatchFileDrops(QWidget *window);

} // namespace brevasto
