// The minisign readers over arbitrary bytes, and the verification of what a signer made. The
// first byte picks: 0 the public key reader, 1 the signature reader (and a verification against
// it), anything else a signature made on the spot over data and a trusted comment from the input.
// Checks: a key or signature that reads writes out again in minisign's form and reads the same;
// a fresh signature verifies, as a key line and as a minisign.pub text; a changed byte of the
// data, another trusted comment or another key makes the verification fail.

#include <fuzzer/FuzzedDataProvider.h>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/update/TestSigner.h"
#include "update/Minisign.h"

using namespace karvel::minisign;
using karvel::fuzz::require;
using karvel::test::TestSigner;

namespace {

template <size_t N>
QByteArray bytes(const std::array<unsigned char, N>& a) {
    return QByteArray(reinterpret_cast<const char*>(a.data()), qsizetype(N));
}

QString keyLine(const PublicKey& key) {
    return QString::fromLatin1(("Ed" + bytes(key.keyId) + bytes(key.key)).toBase64());
}

QByteArray signatureText(const Signature& sig) {
    return "untrusted comment: again\n" +
           ((sig.prehashed ? "ED" : "Ed") + bytes(sig.keyId) + bytes(sig.signature)).toBase64() +
           "\ntrusted comment: " + sig.trustedComment + "\n" +
           bytes(sig.globalSignature).toBase64() + "\n";
}

bool same(const Signature& a, const Signature& b) {
    return a.prehashed == b.prehashed && a.keyId == b.keyId && a.signature == b.signature &&
           a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

const TestSigner& signer() {
    static const TestSigner s;
    return s;
}
const TestSigner& stranger() {
    static const TestSigner s;
    return s;
}

void signAndVerify(FuzzedDataProvider& input) {
    const bool prehashed = input.ConsumeBool();
    QByteArray comment = QByteArray::fromStdString(input.ConsumeRandomLengthString(64));
    comment.replace('\n', ' ').replace('\r', ' ');
    const size_t flip = input.ConsumeIntegral<size_t>();
    const QByteArray data = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    const QByteArray sig = signer().sign(data, prehashed, comment);
    require(verifyData(data, sig, signer().publicKeyLine()).isEmpty(),
            "a fresh signature verifies against the key line");
    require(verifyData(data, sig, signer().publicKeyFile()).isEmpty(),
            "a fresh signature verifies against the minisign.pub text");
    require(!verifyData(data, sig, stranger().publicKeyLine()).isEmpty(),
            "another key does not verify");
    if (!data.isEmpty()) {
        QByteArray changed = data;
        changed[qsizetype(flip % size_t(data.size()))] ^= char(1 + (flip >> 32) % 255);
        require(!verifyData(changed, sig, signer().publicKeyLine()).isEmpty(),
                "a changed byte does not verify");
    }
    QByteArray otherComment = sig;
    otherComment.replace("trusted comment: " + comment + "\n",
                         "trusted comment: " + comment + "!\n");
    require(!verifyData(data, otherComment, signer().publicKeyLine()).isEmpty(),
            "another trusted comment does not verify");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0]) {
        case 0: {
            const std::optional<PublicKey> key = parsePublicKey(QString::fromUtf8(rest));
            if (!key) return 0;
            const std::optional<PublicKey> again = parsePublicKey(keyLine(*key));
            require(again && again->keyId == key->keyId && again->key == key->key,
                    "a key reads the same after writing it out");
            return 0;
        }
        case 1: {
            QString error;
            const std::optional<Signature> sig = parseSignature(rest, &error);
            require(sig.has_value() == error.isEmpty(), "a refused signature says why");
            // Nobody but the signer can make one that verifies.
            require(
                !verifyData(QByteArrayLiteral("karvel"), rest, signer().publicKeyLine()).isEmpty(),
                "a signature from the input does not verify");
            if (!sig) return 0;
            const std::optional<Signature> again = parseSignature(signatureText(*sig));
            require(again && same(*again, *sig), "a signature reads the same after writing it out");
            return 0;
        }
        default: {
            FuzzedDataProvider input(data + 1, size - 1);
            signAndVerify(input);
            return 0;
        }
    }
}
