/*
 * Binds an editable table to the basic session's database and transaction; IBTable1 must be
 * constructed before Table_DataSource, which takes its pointer.
 */
#include "Child_Datamodule.h"

TChild_DataModule::TChild_DataModule(TSessionProgram program)
    : TBasic_DataModule(program),
      IBTable1(std::make_unique<TIBTable>()),
      Table_DataSource(std::make_unique<TDataSource>(IBTable1.get())),
      Query_DataSource(std::make_unique<TDataSource>(IBQuery_Basic.get()))
{
    IBTable1->SetDatabase(IBDatabase_Basic.get());
    IBTable1->SetTransaction(IBTransaction_Basic.get());
}

TChild_DataModule::~TChild_DataModule() = default;
