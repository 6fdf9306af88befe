kestrova_work_sources(
    ${KESTROVA_SRC}/keys/TextCollation.cpp
    ${KESTROVA_SRC}/keys/GeneralCiWeights.cpp
)
