/*
 * Checks the lexical path cleaning through tables of input and expected output. yolTemizle cleans
 * any path, istekYoluTemizle cleans request paths, and istekYoluTemizMi is held to the same answer
 * as cleaning. agacAdi turns a request path into a relative name inside the served tree. Every
 * table case passes its input as the failure message, so a broken row names itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temel/yol.hpp"

using namespace zarv;

namespace {

// One row for the three tables that map an input path to its expected output.
struct Durum {
    std::string girdi, beklenen;
};

// Leading ".." elements survive on relative paths ("a/../.." gives "..") but are dropped at the
// root ("/../a" gives "/a"). An empty path becomes ".".
TEST(YolTemizle, Tablo) {
    const std::vector<Durum> durumlar = {
        {"", "."},
        {"/", "/"},
        {"//", "/"},
        {"abc", "abc"},
        {"/abc/", "/abc"},
        {"a//b", "a/b"},
        {"a/./b", "a/b"},
        {"a/../b", "b"},
        {"/../a", "/a"},
        {"/a/b/../../..", "/"},
        {"..", ".."},
        {"../../a", "../../a"},
        {"a/../..", ".."},
        {"./", "."},
        {"/./x/.", "/x"},
        {"abc/def/../../..", ".."},
        {"a/b/c/../../d", "a/d"},
    };
    for (const auto& d : durumlar) EXPECT_EQ(yolTemizle(d.girdi), d.beklenen) << d.girdi;
}

// Unlike plain cleaning, a request path always comes out rooted ("x" gives "/x") and keeps its
// trailing slash. "%2e" is not decoded first, so it is kept as an ordinary name.
TEST(IstekYoluTemizle, SonBoluKalir) {
    const std::vector<Durum> durumlar = {
        {"", "/"},
        {"/", "/"},
        {"/urunler/crm/", "/urunler/crm/"},
        {"//urunler//crm", "/urunler/crm"},
        {"/a/./b/", "/a/b/"},
        {"/a/../", "/"},
        {"/..", "/"},
        {"x", "/x"},
        {"/%2e%2e/x", "/%2e%2e/x"},  // escaped dots are no dot elements here
    };
    for (const auto& d : durumlar) EXPECT_EQ(istekYoluTemizle(d.girdi), d.beklenen) << d.girdi;
}

// The quick check agrees with cleaning: a path is clean exactly when cleaning keeps it.
TEST(IstekYoluTemizMi, TemizlemeyleAyni) {
    for (const char* yol : {"",
                            "/",
                            "//",
                            "/a",
                            "/a/",
                            "/a//",
                            "/a//b",
                            "/.",
                            "/..",
                            "/./a",
                            "/a/.",
                            "/a/..",
                            "/a/./",
                            "/.a",
                            "/..a",
                            "/a.",
                            "/...",
                            "a",
                            "a/",
                            "/%2e",
                            "/urunler/crm/index.html",
                            "/urunler/crm/"}) {
        // The empty path counts as not clean, since cleaning turns it into "/". Near-dot names
        // such as "/.a", "/..a" and "/..." must count as clean.
        EXPECT_EQ(istekYoluTemizMi(yol), istekYoluTemizle(yol) == yol) << yol;
    }
}

// ".." can never climb above the tree ("/../../etc/passwd" gives "etc/passwd"). The root maps to
// "." and a trailing slash is dropped.
TEST(AgacAdi, HicbirAdAgactanCikmaz) {
    const std::vector<Durum> durumlar = {
        {"/", "."},
        {"/index.html", "index.html"},
        {"/urunler/crm/index.html", "urunler/crm/index.html"},
        {"/urunler/crm/", "urunler/crm"},
        {"/../../etc/passwd", "etc/passwd"},
        {"/assets/../../index.html", "index.html"},
        {"index.html", "index.html"},
        {"/..", "."},
    };
    for (const auto& d : durumlar) EXPECT_EQ(agacAdi(d.girdi), d.beklenen) << d.girdi;
}

}  // namespace
