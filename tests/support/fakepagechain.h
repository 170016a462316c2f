#pragma once

#include "typeset/programnames.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Stand-ins for latex, tex4ht and t4ht: shell scripts in a folder of their own that take
// the real programs' arguments and working directories, so the e-book runs through the
// same chains as with TeX Live. latex remembers its working directory (the task) in its
// output directory; t4ht writes "<wrapper> <task directory>" as the page and "css" as the
// style sheet where it runs. Every call is noted as "<program> <name> @<working directory>".
// What a task's chain does otherwise is set by marks (task: its directory's name):
//   silent   t4ht writes nothing, as after a broken source
//   empty    the page has nothing in its body
//   plain    the page is plain text, as tex4ht makes it without its specials
//   log      latex leaves the given log
//   slow-<wrapper base>   latex takes 30 seconds for that wrapper
//   wait-<wrapper base>   latex waits (10 seconds at most) until t4ht has written a
//                         page of the task named in content, and notes that it did
//   drop-tex4ht (no task)  latex removes tex4ht: it is gone for every chain after
class FakePageChain
{
public:
    FakePageChain()
    {
        const ProgramNames &names = ProgramNames::native();
        write(names.latex, R"sh(#!/bin/sh
bin=$(dirname "$0")
for a; do case "$a" in -output-directory=*) out="${a#-output-directory=}";; esac; w="$a"; done
base=$(basename "$w" .tex)
task=$(pwd)
name=$(basename "$task")
echo "latex $base @$task" >> "$bin/calls"
printf '%s' "$task" > "$out/task"
[ -f "$bin/log-$name" ] && cp "$bin/log-$name" "$out/$base.log"
[ -f "$bin/drop-tex4ht" ] && rm -f "$bin/tex4ht"
[ -f "$bin/slow-$base-$name" ] && sleep 30
if [ -f "$bin/wait-$base-$name" ]; then
  other=$(cat "$bin/wait-$base-$name")
  i=0
  while [ ! -f "$bin/done-$other" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
  [ -f "$bin/done-$other" ] && echo "latex $base @$task waited for $other" >> "$bin/calls"
fi
exit 0
)sh");
        write(names.tex4ht, R"sh(#!/bin/sh
echo "tex4ht $1 @$(pwd)" >> "$(dirname "$0")/calls"
)sh");
        write(names.t4ht, R"sh(#!/bin/sh
bin=$(dirname "$0")
base="$1"
task=$(cat task)
name=$(basename "$task")
echo "t4ht $base @$(pwd)" >> "$bin/calls"
[ -f "$bin/silent-$name" ] && exit 0
if [ -f "$bin/empty-$name" ]; then
  printf '<html><body>\n<!--l. 3--><p class="noindent"> </p>\n</body></html>' > "$base.html"
elif [ -f "$bin/plain-$name" ]; then
  printf '%s %s' "$base" "$task" > "$base.html"
else
  printf '<html><body>%s %s</body></html>' "$base" "$task" > "$base.html"
fi
printf css > "$base.css"
: > "$bin/done-$name"
)sh");
    }

    // The scripts' folder with trailing delimiter: the TeX directory of ProgramValues.
    QString bin() const { return m_dir.path() + u'/'; }

    void mark(const QString &what, const QString &task = {}, const QByteArray &content = {}) const
    {
        QFile f(bin() + what + (task.isEmpty() ? QString() : u'-' + task));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }

    QStringList calls() const
    {
        QFile f(bin() + QStringLiteral("calls"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    void write(const QString &name, const char *script) const
    {
        QFile f(bin() + name);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(script);
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
    }

    QTemporaryDir m_dir;
};
