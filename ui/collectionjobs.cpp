/*
 * Each job reads the session's values and tree only when called, so a reload or changed root needs
 * no update here.
 */
#include "ui/collectionjobs.h"

#include "collection/collectiontree.h"
#include "distribute/distribution.h"
#include "publish/ebookmaker.h"
#include "publish/webnavmaker.h"
#include "session/collectionsession.h"

void CollectionJobs::writeWeb()
{
    // An empty tree has no start node: the job ends silently.
    if (const TreeNode *start = m_session.tree().first())
        MakeWebNav(m_session.values(), start, m_dialogs, m_openInBrowser);
}

void CollectionJobs::writeEbook()
{
    if (const TreeNode *start = m_session.tree().first())
        MakeEbook(m_session.values(), start, m_dialogs, m_showFailures, m_openInBrowser);
}

void CollectionJobs::distribute(QChar letter, bool onlyPdf)
{
    // Works from the root directory alone, so it runs even while the tree is still loading.
    RunDistribution(letter, onlyPdf, m_session.values().RootDir, m_dialogs);
}
