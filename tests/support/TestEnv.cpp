/*
 * Keeps what tests write inside one scratch tree and runs other programs for them. The tree is
 * made at the first call of Root, and MakeTempDir puts its numbered folders below that. RunProgram
 * takes a new folder for each run, sends the child's output into files there and reads them back
 * once the child has ended.
 */
#include "tests/support/TestEnv.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testenv {

namespace {

std::string MakeRoot()
{
    const char* given = getenv("DRAVO_TEST_ROOT");
    fs::path root = given && *given
                        ? fs::path(given)
                        : fs::temp_directory_path() / ("dravo-test-" + std::to_string(getpid()));
    std::error_code ignored;
    // Leftovers under the same name go first. A failed removal is ignored, while a failed
    // create_directories throws.
    fs::remove_all(root, ignored);
    fs::create_directories(root);
    return fs::absolute(root).string();
}

} // namespace

const std::string& Root()
{
    // Made once, even with several threads, so a later call can't wipe folders already in use.
    static const std::string root = MakeRoot();
    return root;
}

std::string MakeTempDir(const char* hint)
{
    static std::atomic<int> counter{0};
    // The counter is shared by all hints: "run" and then "t" give run0 and t1.
    fs::path dir = fs::path(Root()) / "tmp" / (std::string(hint) + std::to_string(counter++));
    fs::create_directories(dir);
    return dir.string();
}

std::string ProgramDir()
{
    return std::string(getenv("DRAVO_PROGRAM_DIR"));
}

std::string Env(const char* name)
{
    const char* value = getenv(name);
    return value ? value : "";
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    return bool(out);
}

std::string SourcePath(const std::string& relative)
{
    const char* src = getenv("TEST_SRCDIR");
    return std::string(src ? src : ".") + "/tests/" + relative;
}

std::string SelfPath()
{
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

std::string BuiltProgram(const std::string& name)
{
    std::string self = SelfPath();
    // With no slash found, npos + 1 is 0 and the bare name remains.
    return self.substr(0, self.rfind('/') + 1) + name;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
{
    std::string folder = MakeTempDir("run");
    // Files, not pipes: a child with much output can't block while the parent waits.
    std::string outPath = folder + "/out";
    std::string errPath = folder + "/err";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // putenv keeps the pointer, so the strings must last until execv.
        for (const std::string& setting : env)
            putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& word : args)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit keeps the child from flushing stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return {-1, {}, {}};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), ReadFile(errPath)};
}

} // namespace testenv
