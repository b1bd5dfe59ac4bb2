// The Best ranking of ORTA_Suggest (SuggestionRankingOption = ORTA_RANKING_BEST).

#include "engine/engine_int.h"
#include "engine/suggest_int.h"

namespace orta {

void GatherBest(SessionRecord *session, const char *, const char *working, int depth, CandidateList *list) {
    Gather(session, working, depth, list);
}

}  // namespace orta
