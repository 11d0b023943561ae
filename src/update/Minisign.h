#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace karvel::minisign {

// A minisign public key: the key id and the Ed25519 key.
struct PublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

// Reads a public key from its base64 line, or from a whole minisign.pub file (untrusted comment
// line, then the base64 line). Empty when the text is not a minisign Ed25519 public key.
std::optional<PublicKey> parsePublicKey(const QString& text);

// A parsed .minisig file.
struct Signature {
    bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 hash of the file
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    QByteArray trustedComment;
    std::array<unsigned char, 64> globalSignature{};
};

// Parses the four lines of a .minisig file; on failure returns empty and sets `error`.
std::optional<Signature> parseSignature(const QByteArray& text, QString* error = nullptr);

// The legacy form ("Ed") signs the whole file, which libsodium checks in one piece in memory; it
// is accepted only up to this size. The default prehashed form has no bound.
inline constexpr qint64 kLegacyMaxBytes = qint64(64) << 20;

// Checks a file against a signature while its pieces arrive, so that the bytes checked are the
// bytes kept. The key and the trusted comment's signature are checked at once, before any piece.
// Not thread-safe; one file per object.
class Verifier {
  public:
    Verifier(const QByteArray& signatureText, const QString& publicKey);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Takes the next piece of the file; false once the file can no longer pass (finish() then
    // says why).
    bool add(const QByteArray& piece);
    // After the last piece: an empty text when the file's signature and the trusted comment's
    // signature both hold, otherwise why not.
    QString finish();
    // The trusted comment, signed by the publisher together with the file's signature: once
    // add({}) returned true it is the publisher's, and finish() tells whether the file is the
    // one it speaks of.
    QByteArray trustedComment() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Verifies a whole file against a signature file's text and a public key (base64 line or
// minisign.pub text). Checks the key id, the file's signature and the global signature over the
// trusted comment. Returns an empty text when everything holds, otherwise why not.
QString verifyFile(const QString& path, const QByteArray& signatureText, const QString& publicKey);

// The same over data in memory.
QString verifyData(const QByteArray& data, const QByteArray& signatureText,
                   const QString& publicKey);

}  // namespace karvel::minisign
