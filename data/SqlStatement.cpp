/*
 * Runs SQL statements with their values bound to placeholders, and creates and drops indexes. Both
 * index functions go through ExecBound and build the index name from table and suffix in the same
 * way, so a drop finds what a create made.
 */
#include "SqlStatement.h"

#include <QSqlDriver>

QString QuoteSqlIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool ExecBound(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    // A query made on a connection that is not open would warn at every statement.
    if (!query.driver() || !query.driver()->isOpen())
        return false;
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

bool ExecBound(QSqlQuery& query, const BoundStatement& statement)
{
    return ExecBound(query, statement.sql, statement.values);
}

bool CreateIndex(const QSqlDatabase& db, const QString& table, const QString& suffix, const QString& columns)
{
    QSqlQuery query(db);
    // Names cannot be bound as values, so they are quoted into the text; the columns go in as
    // given, which lets one argument list several. Table "log" with suffix "time" gives
    // "log_time".
    return ExecBound(
        query, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                   .arg(QuoteSqlIdentifier(table + QLatin1Char('_') + suffix), QuoteSqlIdentifier(table), columns));
}

bool DropIndex(const QSqlDatabase& db, const QString& table, const QString& suffix)
{
    QSqlQuery query(db);
    return ExecBound(
        query, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QuoteSqlIdentifier(table + QLatin1Char('_') + suffix)));
}
