/*
 * Checks login parsing in its two steps: CutLoginPart takes the text up to the end mark, and
 * GetCertification splits that part into fields. The first succeeds on any text here that has the
 * mark, even a useless one, so the second has to reject bad content.
 */
#include <gtest/gtest.h>

#include "engine/login/LoginText.h"

namespace quarn {
namespace {

TEST(LoginText, ParsesTheFieldsAndTheOptionalTail) {
  struct Case {
    const char* text;
    bool ok;
    const char* account;
    const char* chr;
    const char* user;
    int session;
    int version;
    bool bind, age18, flag;
    int h5;
    bool charge;
  };
  // In the shifted row the fields after the account read chr, 9, 5, a: the user becomes "9", the
  // session 5 and the version 0, since "a" is no number. The next three are skipped, leaving 0 for
  // bind and 1 for age18, with nothing left for the flag.
  const Case cases[] = {
      {"#1*#acc/chr/chr/7/20240101/a/b/c/0/1/0!", true, "acc", "chr", "chr", 7, 20240101, false, true, false, 0, false},
      {"#1*#acc/chr/chr/7/20240101/a/b/c/0/1/0^2/1!", true, "acc", "chr", "chr", 7, 20240101, false, true, false, 2, true},
      {"xx#1*#acc/chr/uid/9/5/a/b/c/1/0/1!tail", true, "acc", "chr", "uid", 9, 5, true, false, true, 0, false},
      // an empty field shifts the later ones up by one
      {"#1*#acc//chr/9/5/a/b/c/1/0/1!", true, "acc", "chr", "9", 5, 0, false, true, false, 0, false},
      {"#1*#acc/chr/chr/0/1/a/b/c/0/0/0!", false, "acc", "chr", "chr", 0, 0, false, false, false, 0, false},
      {"#1*#acc/chr/chr/-3/1/a/b/c/0/0/0!", false, "acc", "chr", "chr", -3, 0, false, false, false, 0, false},
      {"#1*#acc!", false, "acc", "", "", 0, 0, false, false, false, 0, false},
      {"#1acc/chr/chr/7/1!", false, "", "", "", 0, 0, false, false, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string part;
    ASSERT_TRUE(CutLoginPart(c.text, part));
    TLoginCert cert;
    EXPECT_EQ(GetCertification(part, cert), c.ok);
    EXPECT_EQ(cert.sAccount, c.account);
    // A failed parse promises only the account, which "#1*#acc!" still fills in; the other columns
    // of failing rows are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(cert.sChrName, c.chr);
    EXPECT_EQ(cert.sUserID, c.user);
    EXPECT_EQ(cert.nSessionID, c.session);
    EXPECT_EQ(cert.nClientVersion, c.version);
    EXPECT_EQ(cert.boBind, c.bind);
    EXPECT_EQ(cert.boAge18, c.age18);
    EXPECT_EQ(cert.boFlag, c.flag);
    EXPECT_EQ(cert.btClientTypeH5, c.h5);
    EXPECT_EQ(cert.boOpenCharge, c.charge);
  }
}

TEST(LoginText, AFrameWithoutTheEndMarkIsIgnoredAndASplitTextFails) {
  std::string part;
  EXPECT_FALSE(CutLoginPart("#1*#acc/chr/chr/7/1/a/b/c/0/1/0", part));
  ASSERT_TRUE(CutLoginPart("/0/1/0!", part));  // the second half alone
  TLoginCert cert;
  EXPECT_FALSE(GetCertification(part, cert));
}

}  // namespace
}  // namespace quarn
