#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A name for use as an SQL identifier: in double quotes, inner double quotes doubled, so any
// text (blanks, quotes, keywords) names exactly one table and cannot change the statement.
QString QuoteSqlIdentifier(const QString& name);

// Prepares the statement on the connection, binds the values to its "?" in order and runs it.
// False, without a word, when the connection is not open or the statement fails.
bool ExecBound(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
