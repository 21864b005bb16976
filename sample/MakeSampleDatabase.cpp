// Makes the sample order database from its SQL script:
//   orderquery_mkdb order.sql ORDER.db        an SQLite file, only when it does not exist
//   orderquery_mkdb order.sql postgresql://…  the tables on a PostgreSQL server
// The user's data is never overwritten: an existing file is left alone, and
// on a server the script fails whole if the tables exist.
#include "data/engines/ConninfoSecrets.h"
#include "data/DatabaseError.h"
#include "data/engines/PgBackend.h"
#include "data/engines/SampleDatabase.h"

#include <libpq-fe.h>

#include <iostream>

namespace {

bool run(PGconn *conn, const std::string &conninfo, const std::string &sql)
{
    PGresult *r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        std::cerr << "sample database: " << data::withoutPasswords(PQresultErrorMessage(r), conninfo);
    PQclear(r);
    return ok;
}

int makePostgres(const std::string &script, const std::string &conninfo)
{
    // libpq quotes a string it cannot read, password and all.
    if (const std::string problem = data::conninfoProblem(conninfo); !problem.empty()) {
        std::cerr << "sample database: " << problem << "\n";
        return 1;
    }
    PGconn *conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::cerr << "sample database: " << data::withoutPasswords(PQerrorMessage(conn), conninfo);
        PQfinish(conn);
        return 1;
    }
    // The script's own rows carry their keys; the identities go on after them.
    const std::string restart = R"(
DO $$
DECLARE c record;
BEGIN
  FOR c IN SELECT table_name, column_name FROM information_schema.columns
           WHERE table_schema = current_schema() AND is_identity = 'YES'
             AND table_name IN ('客戶', '產品', '訂單') LOOP
    EXECUTE format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %I',
                   quote_ident(c.table_name), c.column_name, c.column_name, c.table_name);
  END LOOP;
END $$;)";
    // The script has its own BEGIN and COMMIT; a failure leaves nothing behind.
    const bool ok = run(conn, conninfo, script) && run(conn, conninfo, restart);
    if (!ok)
        run(conn, conninfo, "ROLLBACK");
    PQfinish(conn);
    if (ok)
        std::cout << "loaded the sample order tables\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " order.sql (ORDER.db | postgresql://…)\n";
        return 2;
    }
    const std::string target = argv[2];
    const bool postgres = data::isPostgresConninfo(target);
    try {
        const std::string script = data::readSampleScript(argv[1], postgres);
        if (postgres)
            return makePostgres(script, target);
        if (data::makeSqliteDatabase(script, target))
            std::cout << "made " << target << "\n";
        return 0;
    } catch (const data::DatabaseError &e) {
        std::cerr << "sample database: " << e.what() << "\n";
        return 1;
    }
}
