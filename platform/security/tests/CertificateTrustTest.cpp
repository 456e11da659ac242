/*
 * Checks which certificate chains a CertificateTrust accepts, and at which date. Fixture
 * certificates are loaded by name, a trust is built from a leaf and the offered intermediates,
 * anchors are set, and evaluate() gives an error or nothing. Nothing means trusted, so the tests
 * read the result inverted.
 */
#include "platform/security/CertificateTrust.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace platform {
namespace {

using kbtest::TestDeviceChain;

// The check is not fatal: a name that can't be parsed is reported, and the caller still gets the
// null pointer.
std::shared_ptr<const Certificate> load(const std::string& name) {
  auto certificate = Certificate::fromDer(TestDeviceChain::certificateDer(name));
  EXPECT_TRUE(certificate) << name;
  return certificate;
}

// The first anchor is itself an intermediate, so a chain may end there without reaching a root.
CertificateTrust::Certificates anchors() {
  return {load("sorvik_gen1_ica"), load("plix_root_ca"), load("sorvik_ca")};
}

// The intermediates are only offered as links between leaf and anchor; offering one does not make
// it trusted.
struct ChainCase {
  const char* leaf;
  std::vector<const char*> intermediates;
  bool trusted;
};

TEST(CertificateTrustTest, OnlyChainsEndingAtAnAnchorAreTrusted) {
  const ChainCase cases[] = {
      {"device", {}, true},                   // ends at the intermediate anchor
      {"device", {"sorvik_gen1_ica"}, true},  // offered again: still fine
      {"device_gen2", {"gen2_ica"}, true},    // offered intermediate reaches the root
      {"device_gen2", {}, false},             // its issuer is no anchor
      {"device_rogue", {"rogue_ca"}, false},  // a self-made authority stays untrusted
      {"device_rogue", {}, false},            //
      {"device_selfsigned", {}, false},       //
      {"device_selfsigned", {"device_selfsigned"}, false},
      {"device_gen2", {"device"}, false},  // a leaf can't issue
  };
  for (const auto& chainCase : cases) {
    CertificateTrust::Certificates intermediates;
    for (const char* name : chainCase.intermediates) intermediates.push_back(load(name));
    CertificateTrust trust(load(chainCase.leaf), intermediates);
    trust.setAnchorCertificates(anchors());
    const auto error = trust.evaluate();
    EXPECT_EQ(!error, chainCase.trusted)
        << chainCase.leaf << " with " << chainCase.intermediates.size() << " intermediates";
    if (error) {
      EXPECT_EQ(error->domain(), CertificateTrust::kErrorDomain);
    }
  }
}

TEST(CertificateTrustTest, NoAnchorsTrustNothing) {
  CertificateTrust trust(load("device"), {load("sorvik_gen1_ica")});
  const auto error = trust.evaluate();
  ASSERT_TRUE(error);
  // kEvaluationFailed is for a trust that can't be evaluated at all, like the one without a leaf
  // below. A readable chain that is merely untrusted must carry another code.
  EXPECT_NE(error->code(), CertificateTrust::kEvaluationFailed);

  EXPECT_EQ(CertificateTrust(nullptr).evaluate()->code(), CertificateTrust::kEvaluationFailed);
}

TEST(CertificateTrustTest, ChecksValidityAtTheClocksDate) {
  ScopedManualClock clock;
  CertificateTrust trust(load("device"));
  trust.setAnchorCertificates(anchors());
  EXPECT_FALSE(trust.evaluate());
  // The same trust is evaluated again, so the date has to be read on each evaluate() call. The
  // factor 200.0 keeps the product a double: 6,307,200,000 would overflow a 32-bit int.
  clock->advance(200.0 * 365 * 24 * 3600);  // long after the test chain expired
  EXPECT_TRUE(trust.evaluate());
}

}  // namespace
}  // namespace platform
