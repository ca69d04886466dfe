#include "apps/gateway/server/dev_files.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "apps/gateway/store/player_names.h"

namespace gridora::gateway {

namespace {

constexpr long kValidSeconds = 10L * 365 * 24 * 3600;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Created readable by its owner only: it holds a key.
File createPrivate(const std::filesystem::path& path) {
    const mode_t before = umask(077);
    File file(std::fopen(path.c_str(), "wx"));
    umask(before);
    return file;
}

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) {
        return false;
    }
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

std::string makeCertificate(const DevelopmentFiles& files) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    if (!key || !certificate) {
        return "cannot make a key";
    }
    X509* cert = certificate.get();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), kValidSeconds);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    if (!addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") ||
        X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        return "cannot sign the certificate";
    }
    File keyFile = createPrivate(files.key);
    if (!keyFile || PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1) {
        return "cannot write " + files.key.string();
    }
    File certificateFile(std::fopen(files.certificate.c_str(), "w"));
    if (!certificateFile || PEM_write_X509(certificateFile.get(), cert) != 1) {
        return "cannot write " + files.certificate.string();
    }
    return {};
}

std::string makeSecretFile(const std::filesystem::path& path) {
    File file = createPrivate(path);
    const std::string line = randomToken() + randomToken() + "\n";
    if (!file || std::fputs(line.c_str(), file.get()) < 0) {
        return "cannot write " + path.string();
    }
    return {};
}

}  // namespace

DevelopmentFiles DevelopmentFiles::in(const std::filesystem::path& folder) {
    return {folder / "gateway-cert.pem", folder / "gateway-key.pem", folder / "gateway-secret",
            folder / "redis-password"};
}

std::string makeDevelopmentFiles(const DevelopmentFiles& files) {
    std::error_code error;
    std::filesystem::create_directories(files.certificate.parent_path(), error);
    std::string problem;
    if (!std::filesystem::exists(files.certificate) || !std::filesystem::exists(files.key)) {
        std::filesystem::remove(files.certificate, error);
        std::filesystem::remove(files.key, error);
        problem = makeCertificate(files);
    }
    for (const std::filesystem::path& secret : {files.secret, files.redisPassword}) {
        if (problem.empty() && !std::filesystem::exists(secret)) {
            problem = makeSecretFile(secret);
        }
    }
    return problem;
}

}  // namespace gridora::gateway
