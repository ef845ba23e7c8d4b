// What one application object holds: its open workbooks and its switches.
// Every object of the application shares this state; references counted by
// COM belong to the objects, not to the state.
#pragma once

#include <memory>
#include <vector>

#include "workbook/workbook.h"

namespace excel_server {

struct WorkbookState {
    std::unique_ptr<excel_model::Workbook> model;  // null once closed
    bool saved = true;

    bool open() const { return model != nullptr; }
};

struct ApplicationState {
    int number = 0;  // 1 for the first application object of the process, and so on
    bool visible = false;
    bool quit = false;
    std::vector<std::shared_ptr<WorkbookState>> workbooks;  // open ones, in opening order

    // Closes every workbook without saving.
    void closeAll() {
        for (auto& workbook : workbooks) workbook->model.reset();
        workbooks.clear();
    }
};

}  // namespace excel_server
