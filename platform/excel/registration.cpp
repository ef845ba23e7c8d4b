// Registers the application under its ProgID as soon as a program that links
// it starts, as an installed application would be.
#include "objects.h"
#include "ole/server_registry.h"
#include "cell_display.h"
#include "testing.h"

namespace excel_server {

namespace {

constexpr char kProgId[] = "Excel.Application";
// {6A1C3D80-52E7-4F1B-9C0D-2B5E8F41A7C3}
constexpr CLSID kClassId = {0x6A1C3D80, 0x52E7, 0x4F1B, {0x9C, 0x0D, 0x2B, 0x5E, 0x8F, 0x41, 0xA7, 0xC3}};

void registerApplication() {
    ole::registerServer(kProgId, kClassId, [] { return static_cast<IUnknown*>(ApplicationObject::create()); });
}

[[maybe_unused]] const bool registered = (registerApplication(), true);

}  // namespace

}  // namespace excel_server

namespace excel_testing {

void unregisterServer() { ole::unregisterServer(excel_server::kProgId); }
void registerServer() { excel_server::registerApplication(); }

std::string displayText(const excel_model::Worksheet& sheet, int row, int column, bool dates1904) {
    return excel_server::displayText(sheet.cell(row, column), sheet.numberFormat(row, column), dates1904);
}

}  // namespace excel_testing
