#pragma once
// The session that programs create: the basic session plus an editable
// table and the two data sources that grids and producers bind to.

#include "Basic_Firebird_DataModule.h"
#include "DataSource.h"
#include "IBTable.h"

class TChild_DataModule : public TBasic_DataModule {
public:
    explicit TChild_DataModule(TSessionProgram program);
    ~TChild_DataModule() override;

    std::unique_ptr<TIBTable> IBTable1;
    std::unique_ptr<TDataSource> Table_DataSource;
    std::unique_ptr<TDataSource> Query_DataSource;
};

// Datloader's names for its session.
using TBasicDataModule = TBasic_DataModule;

class TChildDataModule : public TChild_DataModule {
public:
    TChildDataModule() : TChild_DataModule(TSessionProgram::Datloader) {}

    const std::string& IniDatabase() const { return DatabaseAlias(); }
    void SetIniDatabase(const std::string& Alias) { SetDatabaseAlias(Alias); }
};
