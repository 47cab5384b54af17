// Saves a picture of the Structure tab of one table:
// dbscope_structure_shot DATABASE TABLE PICTURE.png
#include "Catalogue.h"
#include "IBDatabase.h"
#include "StructureView.h"

#include <QApplication>
#include <QPixmap>
#include <QTableWidget>

#include <exception>
#include <iostream>

// Status 2 means wrong arguments, 1 a database error or a picture that could not be saved, 0
// success.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: dbscope_structure_shot DATABASE TABLE PICTURE.png\n";
        return 2;
    }
    QApplication app(argc, argv);
    try {
        TIBDatabase database;
        database.SetDatabaseName(argv[1]);
        TStructureView view;
        view.setWindowTitle(QString("Structure of %1").arg(argv[2]));
        view.resize(1280, 960);
        view.Show(TCatalogue(database).Relation(argv[2]));
        view.show();
        view.Triggers->selectRow(0);
        // Lets pending layout and paint events run before the picture is taken.
        app.processEvents();
        // grab() renders the widget itself, so nothing on the screen can cover the picture.
        return view.grab().save(argv[3]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "dbscope_structure_shot: " << e.what() << "\n";
        return 1;
    }
}
