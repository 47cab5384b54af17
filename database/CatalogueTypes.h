#pragma once
// What the catalogue says about a table or view: its columns, keys, checks,
// indices and triggers, and the domains and generators it uses.

#include <string>
#include <vector>

// A data type as DDL writes it.
struct TCatalogueType {
    std::string Text;         // "VARCHAR(15)", "NUMERIC(10, 2)", "INTEGER[4]", "BLOB SUB_TYPE TEXT SEGMENT SIZE 80"
    int Length = 0;           // characters of CHAR, VARCHAR and CSTRING
    int Precision = 0;        // digits of NUMERIC and DECIMAL
    int Scale = 0;            // digits after the point
    std::string CharacterSet; // empty where the database's default applies
    std::string Collation;    // empty where the character set's default applies

    bool operator==(const TCatalogueType&) const = default;
};

struct TCatalogueDomain {
    std::string Name;
    TCatalogueType Type;
    bool NotNull = false;
    std::string DefaultSource; // as stored, keyword included: "DEFAULT 0"
    std::string CheckSource;   // as stored: "CHECK (VALUE > 0)"
    std::string Comment;
};

struct TCatalogueColumn {
    std::string Name;
    std::string Domain;        // a domain of the user's; empty for a column's own type
    TCatalogueType Type;       // the type itself, the domain's where one is used
    bool NotNull = false;      // declared on the column (a domain's own is in the domain)
    std::string NotNullConstraint; // the name of that declaration
    std::string DefaultSource; // the column's own, as stored
    std::string ComputedSource; // "(A || B)" for a computed column
    bool Identity = false;
    std::string Comment;
};

// A primary, unique or foreign key.
struct TCatalogueKey {
    std::string Name;
    std::string Kind; // "PRIMARY KEY", "UNIQUE" or "FOREIGN KEY"
    std::vector<std::string> Columns;
    std::string IndexName;
    bool IndexDescending = false;
    std::string ReferencedTable; // foreign keys only
    std::vector<std::string> ReferencedColumns;
    std::string UpdateRule; // "RESTRICT", "NO ACTION", "CASCADE", "SET NULL", "SET DEFAULT"
    std::string DeleteRule;
};

struct TCatalogueCheck {
    std::string Name;
    std::string Source; // as stored: "CHECK (A > 0)"
    int Sequence = 0;   // the order the database's checks were made in
};

struct TCatalogueIndex {
    std::string Name;
    std::vector<std::string> Columns;
    std::string ExpressionSource; // "(UPPER(NAME))" for an expression index
    bool Unique = false;
    bool Descending = false;
    bool Active = true;
    double Selectivity = 0; // as last computed; 0 when never computed
    std::string Constraint; // the key it serves, empty for a plain index
    std::string Comment;
};

struct TCatalogueTrigger {
    std::string Name;
    int Type = 0;      // the engine's code of phase and events
    std::string Event; // "BEFORE INSERT OR UPDATE"
    int Position = 0;
    bool Active = true;
    std::string Source;
    std::string Comment;
};

struct TCatalogueGenerator {
    std::string Name;
    std::string Comment;
};

struct TCatalogueRelation {
    std::string Name;
    bool View = false;
    std::string Owner;
    std::string Comment;
    std::string ViewSource;
    std::vector<TCatalogueColumn> Columns;
    std::vector<TCatalogueKey> Keys; // primary key first, then unique, then foreign keys
    std::vector<TCatalogueCheck> Checks;
    std::vector<TCatalogueIndex> Indices;
    std::vector<TCatalogueTrigger> Triggers;
    std::vector<TCatalogueDomain> Domains;       // those its columns use
    std::vector<TCatalogueGenerator> Generators; // those its triggers use

    const TCatalogueDomain* FindDomain(const std::string& name) const;
};

// "BEFORE INSERT OR UPDATE" for the engine's trigger type code.
std::string TriggerEventText(int type);
// What follows the keyword of a stored source: "'NOW'" for "DEFAULT 'NOW'".
std::string SourceBody(const std::string& source, const std::string& keyword);
