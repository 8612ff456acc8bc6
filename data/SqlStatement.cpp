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
