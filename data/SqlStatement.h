#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A name for use as an SQL identifier: in double quotes, inner double quotes doubled, so any
// text (blanks, quotes, keywords) names exactly one table and cannot change the statement.
QString QuoteSqlIdentifier(const QString& name);

// A statement text with the values for its "?", in order.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};

// Prepares the statement on the connection, binds the values to its "?" in order and runs it.
// False, without a word, when the connection is not open or the statement fails.
bool ExecBound(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
bool ExecBound(QSqlQuery& query, const BoundStatement& statement);

// Creates the index "<table>_<suffix>" on the columns of the table unless it exists; false when
// the statement fails (a missing table, a closed connection).
bool CreateIndex(const QSqlDatabase& db, const QString& table, const QString& suffix, const QString& columns);
// Removes the index of that table and suffix, where present.
bool DropIndex(const QSqlDatabase& db, const QString& table, const QString& suffix);
