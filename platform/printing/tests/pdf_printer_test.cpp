/*
 * Tests the PDF printer against a folder of its own. Each test points PDF_PRINTER_DIR at an "out"
 * subfolder of a fresh temporary directory, and TearDown puts the variable back as it was.
 * Documents come from a one-page PdfJob, and results are checked by listing the folder's file
 * names and reading files back with pdf_reader. The cases are the page setup, numbered names that
 * skip files already there, names reduced to a single file name, the home-folder default, and
 * failure on a folder that cannot be made.
 */
#include "printing/pdf_printer.h"

#include <gtest/gtest.h>
#include <winerror.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "pdf_reader.h"
#include "printing/pdf_job.h"

namespace fs = std::filesystem;

namespace {

class PdfPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing six X's in place, so the template must be a writable array
        // ending in "XXXXXX".
        char tmpl[] = "/tmp/pdfprinter-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Both the old value and whether there was one are kept, so TearDown can either restore it
        // or unset it.
        const char* old = std::getenv("PDF_PRINTER_DIR");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        ::setenv("PDF_PRINTER_DIR", (dir_ / "out").c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("PDF_PRINTER_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("PDF_PRINTER_DIR");
        // Removes the whole temporary tree, the "out" folder included.
        fs::remove_all(dir_);
    }

    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    static printing::Document onePage(const std::string& name) {
        printing::PdfJob job(name);
        EXPECT_TRUE(job.startPage(printing::PdfPrinter().pageSetup()));
        printing::Document doc;
        EXPECT_TRUE(job.finish(doc));
        return doc;
    }

    std::set<std::string> files() const {
        std::set<std::string> names;
        // directory_iterator throws if "out" does not exist, so call this only after something has
        // been printed.
        for (const auto& e : fs::directory_iterator(dir_ / "out")) names.insert(e.path().filename());
        return names;
    }

    fs::path dir_;
    std::string saved_;
    bool hadOld_ = false;
};

TEST_F(PdfPrinterTest, PageIsA4At600PixelsPerInchWithoutMargins) {
    const auto s = printing::PdfPrinter().pageSetup();
    EXPECT_EQ(s.dpiX, 600);
    EXPECT_EQ(s.dpiY, 600);
    // A4 at 600 pixels per inch: 8.27 inches across gives 4961, and 11.69 down gives 7016.
    EXPECT_EQ(s.pageWidth, 4961);
    EXPECT_EQ(s.pageHeight, 7016);
    EXPECT_EQ(s.printableLeft, 0);
    EXPECT_EQ(s.printableTop, 0);
    EXPECT_EQ(s.printableWidth, 4961);
    EXPECT_EQ(s.printableHeight, 7016);
}

TEST_F(PdfPrinterTest, JobsGetNumberedNamesAndNoFileIsOverwritten) {
    printing::PdfPrinter printer;
    // With "Report (2).pdf" already present, the second job must skip to (3) and the third to (4),
    // leaving this file's contents untouched.
    fs::create_directory(dir_ / "out");
    { std::ofstream(dir_ / "out" / "Report (2).pdf") << "keep me"; }

    ASSERT_EQ(printer.print(onePage("Report")), 0u);
    ASSERT_EQ(printer.print(onePage("Report")), 0u);
    ASSERT_EQ(printer.print(onePage("Report")), 0u);

    EXPECT_EQ(files(), (std::set<std::string>{"Report.pdf", "Report (2).pdf", "Report (3).pdf",
                                              "Report (4).pdf"}));
    EXPECT_EQ(pdf_reader::readFile((dir_ / "out" / "Report (2).pdf").string()), "keep me");
    const auto pages = pdf_reader::readPdf(pdf_reader::readFile((dir_ / "out" / "Report (4).pdf").string()));
    ASSERT_EQ(pages.size(), 1u);
    // 4961 pixels at 600 per inch, times 72 points per inch, is about 595.35 points.
    EXPECT_NEAR(pages[0].widthPoints, 4961 * 72.0 / 600, 0.01);
}

TEST_F(PdfPrinterTest, DocumentNameStaysOneFileNameInTheFolder) {
    printing::PdfPrinter printer;
    ASSERT_EQ(printer.print(onePage("../a/b")), 0u);
    ASSERT_EQ(printer.print(onePage("..")), 0u);
    ASSERT_EQ(printer.print(onePage("")), 0u);
    // Slashes become underscores, a bare ".." becomes "__", and an empty name becomes "Untitled".
    EXPECT_EQ(files(), (std::set<std::string>{".._a_b.pdf", "__.pdf", "Untitled.pdf"}));
}

TEST_F(PdfPrinterTest, FolderDefaultsToPdfInTheHomeFolder) {
    ::unsetenv("PDF_PRINTER_DIR");
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(printing::PdfPrinter::folder(), std::string(home) + "/PDF");
}

TEST_F(PdfPrinterTest, EmptyDocumentWritesNothingAndAnUnusableFolderFails) {
    printing::PdfPrinter printer;
    printing::Document empty;
    empty.name = "Nothing";
    EXPECT_EQ(printer.print(empty), 0u);
    // A document without pages returns success but must not even create the output folder.
    EXPECT_FALSE(fs::exists(dir_ / "out"));

    { std::ofstream(dir_ / "plain") << "x"; }
    ::setenv("PDF_PRINTER_DIR", (dir_ / "plain" / "sub").c_str(), 1);
    // A folder below a regular file cannot be created, so print reports ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(printer.print(onePage("Report")), static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
