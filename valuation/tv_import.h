// The estate program's Import commands of the File menu: one import file opened as the document,
// or every estate of chosen files imported into portfolio files of their own.
#pragma once

class QWidget;
namespace plat {
class SingleDocTemplate;
}

// Import To Tolvane: asks for one import file in the import folder and opens it through the
// template, whose document imports the estate chosen from it.
void TvImport_ToTolvane(plat::SingleDocTemplate* doc_template, QWidget* parent = nullptr);

// Import To Files: asks for import files and saves every estate of each as a portfolio in the
// portfolio folder, beside (never over) a portfolio of the same name. The first failure stops
// and is shown; portfolios saved before it stay.
void TvImport_ToFiles(QWidget* parent = nullptr);
