kestrova_work_sources(
    ${KESTROVA_SRC}/target/KeyFactsRead.cpp
    ${KESTROVA_SRC}/target/TargetQuestions.cpp
    ${KESTROVA_SRC}/target/WeightsRead.cpp
)
