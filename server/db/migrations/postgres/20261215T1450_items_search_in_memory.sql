-- Big catalogues are searched in memory (see search_versions); a small one scans its rows. The
-- trigram index cost every item write and served neither case any more.
DROP INDEX items_search;
