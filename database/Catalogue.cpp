/*
 * Describes a table or view by querying Firebird's RDB$ system tables, and lists the names of
 * either kind. One reader object goes through a fixed series of steps, each filling its part of
 * the same result, with later steps using what earlier ones stored. Cells are taken by position,
 * so a select list and the cell numbers that read it must change together. Names go in as
 * parameters; only fixed SQL fragments are spliced into the text.
 */
#include "Catalogue.h"

#include "CatalogueFieldType.h"
#include "CatalogueRead.h"
#include "DBErrors.h"

#include <map>

namespace {

const char* const kRelationNamesSql =
    "select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is %s "
    "order by RDB$RELATION_NAME";

// The subquery brings the database's default character set along in the same row, with NONE
// standing in for null.
const char* const kRelationSql =
    "select iif(RDB$VIEW_BLR is null, 0, 1), RDB$OWNER_NAME, RDB$DESCRIPTION, RDB$VIEW_SOURCE, "
    "(select coalesce(RDB$CHARACTER_SET_NAME, 'NONE') from RDB$DATABASE) "
    "from RDB$RELATIONS where RDB$RELATION_NAME = ?";

// A domain of the user's, not one the engine made for a column's own type.
const char* const kUserDomain = "f.RDB$FIELD_NAME not starting with 'RDB$'";

// The constraint a column's NOT NULL makes (the engine keeps the column's
// name where a check keeps its trigger's).
const char* const kNotNullConstraint =
    "(select rc.RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS rc join RDB$CHECK_CONSTRAINTS cc "
    "on cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME where rc.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
    "and rc.RDB$CONSTRAINT_TYPE = 'NOT NULL' and cc.RDB$TRIGGER_NAME = rf.RDB$FIELD_NAME)";

using TSegments = std::map<std::string, std::vector<std::string>>;

// viewTest completes "RDB$VIEW_BLR is": "null" selects tables and "not null" views, since only a
// view has stored view code. It is spliced in because a parameter cannot stand for these keywords.
std::vector<std::string> RelationNames(TIBDatabase& database, const char* viewTest)
{
    std::string sql = kRelationNamesSql;
    sql.replace(sql.find("%s"), 2, viewTest);
    TCatalogueRead read(database);
    return read.Names(sql);
}

// Serves one relation; FCharacterSet and FSegments carry values from one step to the next.
class TRelationReader {
public:
    TRelationReader(TIBDatabase& database, const std::string& name) : FRead(database), FName(name) {}

    TCatalogueRelation Read()
    {
        TCatalogueRelation r;
        // Must come first: it rejects an unknown name before the other queries run, and sets the
        // FCharacterSet that ReadColumns and ReadDomains hand to ReadType.
        ReadHeader(r);
        ReadColumns(r);
        ReadDomains(r);
        // Loads the columns of all the relation's indices in one query; ReadKeys and ReadIndices
        // then look them up by index name, so this must precede both.
        FSegments = Segments("i.RDB$RELATION_NAME = ?", FName);
        ReadKeys(r);
        ReadChecks(r);
        ReadIndices(r);
        ReadTriggers(r);
        ReadGenerators(r);
        return r;
    }

private:
    void ReadHeader(TCatalogueRelation& r)
    {
        // The name is matched as the catalogue stores it: a table created as unquoted employee is
        // found as EMPLOYEE, not as employee.
        std::vector<TRow> rows = FRead.Rows(kRelationSql, {FName});
        if (rows.empty())
            throw EDatabaseError("Table or view not found: " + FName);
        const TRow& row = rows.front();
        r.Name = FName;
        r.View = CellInt(row, 0) == 1;
        r.Owner = CellText(row, 1);
        r.Comment = CellText(row, 2);
        r.ViewSource = CellText(row, 3);
        FCharacterSet = CellText(row, 4);
    }

    void ReadColumns(TCatalogueRelation& r)
    {
        // The select list has eight cells, 0 to 7, before kTypeColumns, hence the 8 given to
        // ReadType; a cell added in front of the type columns must raise it. The coalesce lets a
        // column's own collation win over that of its field or domain.
        std::string sql = "select rf.RDB$FIELD_NAME, iif(" + std::string(kUserDomain) +
                          ", f.RDB$FIELD_NAME, null), rf.RDB$NULL_FLAG, rf.RDB$DEFAULT_SOURCE, "
                          "f.RDB$COMPUTED_SOURCE, rf.RDB$GENERATOR_NAME, rf.RDB$DESCRIPTION, " +
                          kNotNullConstraint + ", " +
                          kTypeColumns +
                          " from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE" +
                          TypeJoins("coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID)") +
                          " where rf.RDB$RELATION_NAME = ? order by rf.RDB$FIELD_POSITION";
        for (const TRow& row : FRead.Rows(sql, {FName})) {
            TCatalogueColumn c;
            c.Name = CellText(row, 0);
            c.Domain = CellText(row, 1);
            // This is the column's own flag; a NOT NULL declared on the domain is read in
            // ReadDomains.
            c.NotNull = CellInt(row, 2) == 1;
            c.DefaultSource = CellText(row, 3);
            c.ComputedSource = CellText(row, 4);
            // The engine records a generator name on a column only when it is an identity column.
            c.Identity = !CellText(row, 5).empty();
            c.Comment = CellText(row, 6);
            c.NotNullConstraint = CellText(row, 7);
            c.Type = ReadType(FRead, row, 8, FCharacterSet);
            r.Columns.push_back(c);
        }
    }

    void ReadDomains(TCatalogueRelation& r)
    {
        // Using "in" rather than a join lists a domain once even when several columns share it.
        // Five cells precede the type columns here, so ReadType starts at 5.
        std::string sql = "select f.RDB$FIELD_NAME, f.RDB$NULL_FLAG, f.RDB$DEFAULT_SOURCE, f.RDB$VALIDATION_SOURCE, "
                          "f.RDB$DESCRIPTION, " +
                          std::string(kTypeColumns) + " from RDB$FIELDS f" + TypeJoins("f.RDB$COLLATION_ID") +
                          " where " + kUserDomain +
                          " and f.RDB$FIELD_NAME in (select RDB$FIELD_SOURCE from RDB$RELATION_FIELDS"
                          " where RDB$RELATION_NAME = ?) order by f.RDB$FIELD_NAME";
        for (const TRow& row : FRead.Rows(sql, {FName})) {
            TCatalogueDomain d;
            d.Name = CellText(row, 0);
            d.NotNull = CellInt(row, 1) == 1;
            d.DefaultSource = CellText(row, 2);
            d.CheckSource = CellText(row, 3);
            d.Comment = CellText(row, 4);
            d.Type = ReadType(FRead, row, 5, FCharacterSet);
            r.Domains.push_back(d);
        }
    }

    // The columns of indices, by index name.
    TSegments Segments(const std::string& condition, const std::string& param)
    {
        // Rows arrive in field position order, so push_back keeps the key order: an index on (B,
        // A) yields {B, A}. The condition must hold exactly one question mark, filled by param.
        TSegments segments;
        for (const TRow& row : FRead.Rows("select s.RDB$INDEX_NAME, s.RDB$FIELD_NAME from RDB$INDEX_SEGMENTS s "
                                          "join RDB$INDICES i on i.RDB$INDEX_NAME = s.RDB$INDEX_NAME where " +
                                              condition + " order by s.RDB$INDEX_NAME, s.RDB$FIELD_POSITION",
                                          {param}))
            segments[CellText(row, 0)].push_back(CellText(row, 1));
        return segments;
    }

    void ReadKeys(TCatalogueRelation& r)
    {
        // The left joins keep primary and unique keys, which have no row in RDB$REF_CONSTRAINTS
        // and so get null for the referenced table and the rules. The inner join to RDB$INDICES
        // loses nothing, as the engine backs all three kinds with an index. The decode puts the
        // primary key first, then unique keys, then foreign keys.
        const char* sql =
            "select rc.RDB$CONSTRAINT_NAME, rc.RDB$CONSTRAINT_TYPE, rc.RDB$INDEX_NAME, i.RDB$INDEX_TYPE, "
            "uq.RDB$RELATION_NAME, uq.RDB$INDEX_NAME, ref.RDB$UPDATE_RULE, ref.RDB$DELETE_RULE "
            "from RDB$RELATION_CONSTRAINTS rc join RDB$INDICES i on i.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
            "left join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
            "left join RDB$RELATION_CONSTRAINTS uq on uq.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
            "where rc.RDB$RELATION_NAME = ? and rc.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
            "order by decode(rc.RDB$CONSTRAINT_TYPE, 'PRIMARY KEY', 0, 'UNIQUE', 1, 2), rc.RDB$CONSTRAINT_NAME";
        for (const TRow& row : FRead.Rows(sql, {FName})) {
            TCatalogueKey k;
            k.Name = CellText(row, 0);
            k.Kind = CellText(row, 1);
            k.IndexName = CellText(row, 2);
            k.Columns = FSegments[k.IndexName];
            // RDB$INDEX_TYPE is 1 for a descending index.
            k.IndexDescending = CellInt(row, 3) == 1;
            k.ReferencedTable = CellText(row, 4);
            if (!k.ReferencedTable.empty()) {
                std::string referencedIndex = CellText(row, 5);
                // FSegments holds only this relation's indices, while the referenced one usually
                // belongs to another table, so it is queried by its own name. If ORDERS refers to
                // CUSTOMER, whose primary key index covers ID, the map has that one index and the
                // result is {ID}. This costs one query for each foreign key.
                k.ReferencedColumns = Segments("i.RDB$INDEX_NAME = ?", referencedIndex)[referencedIndex];
            }
            k.UpdateRule = CellText(row, 6);
            k.DeleteRule = CellText(row, 7);
            r.Keys.push_back(k);
        }
    }

    // In the order they were made: the engine numbers their triggers CHECK_n.
    void ReadChecks(TCatalogueRelation& r)
    {
        // For CHECK_12, "from 7" skips the six characters of CHECK_ and the cast gives 12, so
        // CHECK_9 sorts before it, where text order would put it after. The engine makes one
        // trigger for insert and one for update for a check; type 1, before insert, keeps a single
        // row for each constraint.
        const char* sql =
            "select rc.RDB$CONSTRAINT_NAME, t.RDB$TRIGGER_SOURCE, "
            "cast(substring(t.RDB$TRIGGER_NAME from 7) as integer) as SEQUENCE from RDB$RELATION_CONSTRAINTS rc "
            "join RDB$CHECK_CONSTRAINTS cc on cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
            "join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
            "where rc.RDB$RELATION_NAME = ? and rc.RDB$CONSTRAINT_TYPE = 'CHECK' and t.RDB$TRIGGER_TYPE = 1 "
            "order by 3";
        for (const TRow& row : FRead.Rows(sql, {FName}))
            r.Checks.push_back(TCatalogueCheck{CellText(row, 0), CellText(row, 1), CellInt(row, 2)});
    }

    void ReadIndices(TCatalogueRelation& r)
    {
        // The left join names the constraint an index belongs to and still keeps the indices made
        // on their own.
        const char* sql =
            "select i.RDB$INDEX_NAME, i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE, i.RDB$INDEX_INACTIVE, i.RDB$STATISTICS, "
            "i.RDB$EXPRESSION_SOURCE, rc.RDB$CONSTRAINT_NAME, i.RDB$DESCRIPTION from RDB$INDICES i "
            "left join RDB$RELATION_CONSTRAINTS rc on rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "where i.RDB$RELATION_NAME = ? order by i.RDB$INDEX_NAME";
        for (const TRow& row : FRead.Rows(sql, {FName})) {
            TCatalogueIndex x;
            x.Name = CellText(row, 0);
            // An index on an expression has no segments, so operator[] supplies an empty list; its
            // text is in ExpressionSource.
            x.Columns = FSegments[x.Name];
            x.Unique = CellInt(row, 1) == 1;
            x.Descending = CellInt(row, 2) == 1;
            // The catalogue stores the opposite sense, where 1 means switched off.
            x.Active = CellInt(row, 3) == 0;
            // Statistics can be null, and std::stod throws on text that holds no number, so null
            // is tested first and becomes 0. For a unique index over 200 rows the engine computes
            // about 1/200, or 0.005; smaller means more selective.
            x.Selectivity = row.at(4).Null ? 0 : std::stod(row.at(4).Data);
            x.ExpressionSource = CellText(row, 5);
            x.Constraint = CellText(row, 6);
            x.Comment = CellText(row, 7);
            r.Indices.push_back(x);
        }
    }

    void ReadTriggers(TCatalogueRelation& r)
    {
        // The "not exists" drops the triggers behind check constraints, which ReadChecks reports.
        // Within one trigger type the order is by position and then name, the order in which the
        // engine fires them.
        const char* sql =
            "select t.RDB$TRIGGER_NAME, t.RDB$TRIGGER_TYPE, t.RDB$TRIGGER_SEQUENCE, t.RDB$TRIGGER_INACTIVE, "
            "t.RDB$TRIGGER_SOURCE, t.RDB$DESCRIPTION from RDB$TRIGGERS t "
            "where t.RDB$RELATION_NAME = ? and coalesce(t.RDB$SYSTEM_FLAG, 0) = 0 and not exists "
            "(select 1 from RDB$CHECK_CONSTRAINTS cc where cc.RDB$TRIGGER_NAME = t.RDB$TRIGGER_NAME) "
            "order by t.RDB$TRIGGER_TYPE, t.RDB$TRIGGER_SEQUENCE, t.RDB$TRIGGER_NAME";
        for (const TRow& row : FRead.Rows(sql, {FName})) {
            TCatalogueTrigger t;
            t.Name = CellText(row, 0);
            t.Type = CellInt(row, 1);
            // Derived from the numeric type, where 1, for example, is before insert.
            t.Event = TriggerEventText(t.Type);
            t.Position = CellInt(row, 2);
            t.Active = CellInt(row, 3) == 0;
            t.Source = CellText(row, 4);
            t.Comment = CellText(row, 5);
            r.Triggers.push_back(t);
        }
    }

    void ReadGenerators(TCatalogueRelation& r)
    {
        // A generator has no table of its own, so it is tied to the relation through the recorded
        // dependencies of the relation's triggers; 14 is the object type of a generator there. One
        // used only by a procedure is not listed, and "exists" keeps one used by two triggers from
        // appearing twice.
        const char* sql =
            "select g.RDB$GENERATOR_NAME, g.RDB$DESCRIPTION from RDB$GENERATORS g "
            "where coalesce(g.RDB$SYSTEM_FLAG, 0) = 0 and exists (select 1 from RDB$DEPENDENCIES d "
            "join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = d.RDB$DEPENDENT_NAME "
            "where t.RDB$RELATION_NAME = ? and d.RDB$DEPENDED_ON_TYPE = 14 "
            "and d.RDB$DEPENDED_ON_NAME = g.RDB$GENERATOR_NAME) order by g.RDB$GENERATOR_NAME";
        for (const TRow& row : FRead.Rows(sql, {FName}))
            r.Generators.push_back(TCatalogueGenerator{CellText(row, 0), CellText(row, 1)});
    }

    TCatalogueRead FRead;
    std::string FName;
    std::string FCharacterSet;
    TSegments FSegments;
};

} // namespace

std::vector<std::string> TCatalogue::TableNames()
{
    return RelationNames(FDatabase, "null");
}

std::vector<std::string> TCatalogue::ViewNames()
{
    return RelationNames(FDatabase, "not null");
}

TCatalogueRelation TCatalogue::Relation(const std::string& name)
{
    // The reader lasts for this call only, so a later call queries the catalogue again instead of
    // reusing old answers.
    return TRelationReader(FDatabase, name).Read();
}
